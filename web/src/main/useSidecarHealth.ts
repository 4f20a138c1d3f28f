import { useEffect, useState } from 'react';
import { initialSidecarHealth, startSidecarHealthMonitor, type SidecarHealthDependencies, type SidecarHealthState } from './sidecarHealthMonitor';

/** The sidecar's health as the footer shows it, monitored while the calling component is mounted. */
export function useSidecarHealth(deps?: SidecarHealthDependencies): SidecarHealthState {
  const [state, setState] = useState<SidecarHealthState>(initialSidecarHealth);
  useEffect(() => startSidecarHealthMonitor(setState, deps), [deps]);
  return state;
}
