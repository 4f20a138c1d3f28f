import { useSyncExternalStore } from 'react';
import { idleUpdateStatus, type UpdateStatus } from './updateStatus';
import { getUpdateStatus, subscribeUpdateStatus } from './windowUpdateClient';

/** The window's update status; re-renders on every change, own or adopted from another window. */
export function useUpdateStatus(): UpdateStatus {
  return useSyncExternalStore(subscribeUpdateStatus, getUpdateStatus, () => idleUpdateStatus);
}
