// A host event addressed to this window, followed while the component is mounted.
import { useEffect, useRef } from 'react';
import { isDesktopHost, listenCurrentWindow } from '../desktopShell';

/** Calls the latest `handler` with each payload of the host event; outside the desktop host, nothing. */
export function useCurrentWindowEvent(event: string, handler: (payload: unknown) => void): void {
  const latest = useRef(handler);
  latest.current = handler;

  useEffect(() => {
    if (!isDesktopHost()) return;
    let stopped = false;
    let unsubscribe: (() => void) | null = null;
    listenCurrentWindow(event, (payload) => latest.current(payload)).then(
      (stop) => {
        if (stopped) stop();
        else unsubscribe = stop;
      },
      () => {},
    );
    return () => {
      stopped = true;
      unsubscribe?.();
    };
  }, [event]);
}
