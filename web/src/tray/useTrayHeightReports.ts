// Reports the menu's height to the host: the first report says the page is ready, every later one
// is a plain height change. A failed report is passed to `onFailure`.
import { useEffect, useRef, type DependencyList, type RefObject } from 'react';
import { trayMenuReady, trayMenuSetHeight } from '../desktopShell';

/** Reported when the menu element is not there. */
export const fallbackTrayHeight = 360;

export function useTrayHeightReports(menu: RefObject<HTMLElement>, enabled: boolean, changes: DependencyList, onFailure: () => void): void {
  const reported = useRef(false);
  const failure = useRef(onFailure);
  failure.current = onFailure;

  useEffect(() => {
    if (!enabled) return;
    const element = menu.current;
    const height = element ? Math.ceil(element.scrollHeight) : fallbackTrayHeight;
    const report = reported.current ? trayMenuSetHeight : trayMenuReady;
    reported.current = true;
    report(height).catch(() => failure.current());
    // The changes listed by the caller are what can alter the height.
  }, [enabled, ...changes]);
}
