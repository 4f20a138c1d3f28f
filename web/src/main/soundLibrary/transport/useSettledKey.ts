// Whether a fast-changing key (the selected sound while arrow keys run through the rows) has come
// to rest: a change after a quiet spell counts at once; a change within a burst counts only once
// no further change followed for the settle delay.
import { useEffect, useRef, useState } from 'react';

export const settleBurstMs = 250;
export const settleDelayMs = 150;

export function useSettledKey<K>(key: K, burstMs = settleBurstMs, settleMs = settleDelayMs): boolean {
  const lastChangeRef = useRef<number>(Number.NEGATIVE_INFINITY);
  const previousKeyRef = useRef<K>(key);
  const [settledKey, setSettledKey] = useState<{ key: K }>({ key });

  if (previousKeyRef.current !== key) {
    const now = Date.now();
    const quiet = now - lastChangeRef.current >= burstMs;
    lastChangeRef.current = now;
    previousKeyRef.current = key;
    if (quiet && settledKey.key !== key) setSettledKey({ key });
  }

  useEffect(() => {
    if (settledKey.key === key) return;
    const timer = window.setTimeout(() => setSettledKey({ key }), settleMs);
    return () => window.clearTimeout(timer);
  }, [key, settledKey.key, settleMs]);

  return settledKey.key === key;
}
