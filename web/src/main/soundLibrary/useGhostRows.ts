// The ghost rows of a running smart search (as many as fit below the header and the status rows)
// and the fade-in of the rows that replace them when the search of the tab in view turns ready.
import { useCallback, useEffect, useRef, useState } from 'react';
import { soundRowHeight } from './SoundResultTable';
import type { SmartSearchState } from './smartSearchState';

const arrivalMs = 650;

export function useGhostRows(tabId: number, state: SmartSearchState) {
  const [ghostCount, setGhostCount] = useState(11);
  const onMeasure = useCallback((sizes: { table: number; header: number; status: number; row: number }) => {
    if (sizes.table <= 0) return;
    const count = Math.max(1, Math.ceil((sizes.table - (sizes.header || soundRowHeight) - sizes.status) / (sizes.row || soundRowHeight)));
    setGhostCount((current) => (current === count ? current : count));
  }, []);

  const [arrival, setArrival] = useState<{ tabId: number; token: number } | null>(null);
  const previousStateRef = useRef({ tabId, state });
  useEffect(() => {
    const previous = previousStateRef.current;
    previousStateRef.current = { tabId, state };
    if (previous.tabId === tabId && previous.state === 'searching' && state === 'ready') setArrival((current) => ({ tabId, token: (current?.token ?? 0) + 1 }));
  }, [tabId, state]);
  useEffect(() => {
    if (!arrival) return;
    const timer = window.setTimeout(() => setArrival(null), arrivalMs);
    return () => window.clearTimeout(timer);
  }, [arrival]);
  const arrivingRows = arrival?.tabId === tabId ? ghostCount : 0;
  /** Scrolling ends the fade-in at once. */
  const onTableScroll = useCallback(() => setArrival((current) => (current ? null : current)), []);
  return { ghostCount, onMeasure, arrivingRows, onTableScroll };
}
