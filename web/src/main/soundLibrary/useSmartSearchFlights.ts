// The smart searches that run for tabs (one flight per tab at most) and the notices of those that
// finished while the user looked elsewhere.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { SmartSearchFlight } from './SmartSearchFlightWatcher';
import type { SoundSearchParams } from './soundLibraryTypes';
import { effectiveSoundQuery, isImageGroupTab, type SoundTab } from './soundTabs';
import type { SmartSearchNotice } from './useSoundTabs';

/** The request a tab's smart search sends: the current request with the effective query, ranked by the service. */
export const smartFlightFilters = (params: SoundSearchParams, query: string): SoundSearchParams => ({
  ...params,
  q: query,
  smart: true,
  semantic: true,
  sortBy: null,
  sortDir: 'asc',
});

const requestsSmartSearch = (tab: SoundTab): boolean => tab.smart && effectiveSoundQuery(tab) !== '' && tab.resultRows === null && !isImageGroupTab(tab);

export interface UseSmartSearchFlightsOptions {
  tabs: readonly SoundTab[];
  setNotices: (update: (notices: SmartSearchNotice[]) => SmartSearchNotice[]) => void;
  /** The id of the tab the user looks at, or null while the module is hidden. */
  viewedTabIdRef: { current: number | null };
}

export function useSmartSearchFlights({ tabs, setNotices, viewedTabIdRef }: UseSmartSearchFlightsOptions) {
  const [flights, setFlights] = useState<SmartSearchFlight[]>([]);
  const tabsRef = useRef(tabs);
  tabsRef.current = tabs;

  const dropFlight = useCallback((tabId: number) => setFlights((list) => (list.some((flight) => flight.tabId === tabId) ? list.filter((flight) => flight.tabId !== tabId) : list)), []);

  /** Starts (or keeps, when equal) the tab's flight for this request. */
  const startFlight = useCallback((tabId: number, filters: SoundSearchParams, restart = false) => {
    const key = JSON.stringify(filters);
    setFlights((list) => {
      const existing = list.find((flight) => flight.tabId === tabId);
      if (existing && existing.key === key && !restart) return list;
      return [...list.filter((flight) => flight.tabId !== tabId), { tabId, key, filters, startedAt: Date.now() }];
    });
  }, []);

  const onPendingSteps = useCallback((target: SmartSearchFlight, steps: string[]) => {
    setFlights((list) => list.map((flight) => (flight.tabId === target.tabId && flight.key === target.key ? { ...flight, pendingSteps: steps } : flight)));
  }, []);

  const onSettled = useCallback(
    (target: SmartSearchFlight, succeeded: boolean) => {
      setFlights((list) => list.filter((flight) => !(flight.tabId === target.tabId && flight.key === target.key)));
      const tab = tabsRef.current.find((candidate) => candidate.id === target.tabId);
      if (!tab || !requestsSmartSearch(tab) || effectiveSoundQuery(tab) !== target.filters.q || viewedTabIdRef.current === tab.id) return;
      const notice: SmartSearchNotice = { tabId: tab.id, key: target.key, query: target.filters.q ?? '', succeeded };
      setNotices((notices) => [...notices.filter((entry) => entry.tabId !== tab.id), notice]);
    },
    [setNotices, viewedTabIdRef],
  );

  // Flights and notices of closed tabs, of tabs that stopped asking for a smart search, and
  // notices whose query is no longer the tab's, go away.
  useEffect(() => {
    const byId = new Map(tabs.map((tab) => [tab.id, tab]));
    setFlights((list) => {
      const kept = list.filter((flight) => {
        const tab = byId.get(flight.tabId);
        return tab !== undefined && requestsSmartSearch(tab);
      });
      return kept.length === list.length ? list : kept;
    });
    setNotices((notices) => {
      const kept = notices.filter((notice) => {
        const tab = byId.get(notice.tabId);
        return tab !== undefined && requestsSmartSearch(tab) && effectiveSoundQuery(tab) === notice.query;
      });
      return kept.length === notices.length ? notices : kept;
    });
  }, [tabs, setNotices]);

  return { flights, startFlight, dropFlight, onPendingSteps, onSettled };
}
