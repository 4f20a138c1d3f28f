// Relays the host's sidecar lifecycle events to page code.
import { hostBridge, listen } from './hostBridge';

export type SidecarLifecycleEvent = 'ready' | 'exited';

/**
 * Calls `callback` with "ready" on the host's `sidecar-ready` and "exited" on `sidecar-exited`
 * (payloads ignored). Without the desktop host it resolves with an unsubscribe that does nothing.
 */
export async function listenSidecarLifecycle(callback: (event: SidecarLifecycleEvent) => void): Promise<() => void> {
  if (!hostBridge()) return () => {};
  const stopReady = await listen('sidecar-ready', () => callback('ready'));
  let stopExited: () => void;
  try {
    stopExited = await listen('sidecar-exited', () => callback('exited'));
  } catch (failure) {
    stopReady();
    throw failure;
  }
  return () => {
    stopReady();
    stopExited();
  };
}
