// One toast at a time; a new message replaces the old, and it clears 4200 ms after it was set.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ToastMessage } from './importOutcome';

export const browserToastMs = 4200;

export function useBrowserToast() {
  const [toast, setToast] = useState<ToastMessage | null>(null);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = useCallback((next: ToastMessage | null) => {
    window.clearTimeout(timer.current);
    setToast(next);
    if (next) timer.current = window.setTimeout(() => setToast(null), browserToastMs);
  }, []);
  return { toast, show };
}
