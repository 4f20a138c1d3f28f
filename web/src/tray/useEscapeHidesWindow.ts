import { useEffect, useRef } from 'react';
import { hideCurrentWindow } from '../desktopShell';

/** Escape anywhere in the page runs `onEscape` and hides the window; the host is told nothing else. */
export function useEscapeHidesWindow(onEscape: () => void): void {
  const handler = useRef(onEscape);
  handler.current = onEscape;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      handler.current();
      hideCurrentWindow().catch(() => undefined);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
