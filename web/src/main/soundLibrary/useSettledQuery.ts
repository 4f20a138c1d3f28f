// The query a tab's request uses: it follows the effective query 200 ms after its last change, and
// at once when the active tab changes.
import { useEffect, useState } from 'react';

export const settleDelayMs = 200;

export function useSettledQuery(effectiveQuery: string, tabId: number): string {
  const [settled, setSettled] = useState({ tabId, value: effectiveQuery });
  let current = settled;
  if (settled.tabId !== tabId) {
    current = { tabId, value: effectiveQuery };
    setSettled(current);
  }
  useEffect(() => {
    if (current.value === effectiveQuery) return;
    const timer = window.setTimeout(() => setSettled({ tabId, value: effectiveQuery }), settleDelayMs);
    return () => window.clearTimeout(timer);
  }, [current.value, effectiveQuery, tabId]);
  return current.value;
}
