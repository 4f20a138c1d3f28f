// Follows one smart search that runs for a tab, shown or not: it keeps the search's request alive
// (polling while refining), reports the pending workflow steps and reports when it settles.
import { useEffect, useRef } from 'react';
import { useSoundSearch } from './soundLibraryQueries';
import type { SoundSearchParams } from './soundLibraryTypes';

export interface SmartSearchFlight {
  tabId: number;
  key: string;
  filters: SoundSearchParams;
  startedAt: number;
  pendingSteps?: string[];
}

export interface SmartSearchFlightWatcherProps {
  flight: SmartSearchFlight;
  onPendingSteps: (flight: SmartSearchFlight, steps: string[]) => void;
  onSettled: (flight: SmartSearchFlight, succeeded: boolean) => void;
}

export function SmartSearchFlightWatcher({ flight, onPendingSteps, onSettled }: SmartSearchFlightWatcherProps) {
  const query = useSoundSearch(flight.filters, true, true);
  const firstPage = query.data?.pages[0];
  const settledRef = useRef(false);
  const pendingKey = firstPage?.refining ? (firstPage.workflow_pending ?? []).join('\n') : null;

  useEffect(() => {
    if (pendingKey === null || settledRef.current) return;
    const steps = pendingKey === '' ? [] : pendingKey.split('\n');
    if ((flight.pendingSteps ?? null)?.join('\n') !== pendingKey) onPendingSteps(flight, steps);
  }, [pendingKey, flight, onPendingSteps]);

  useEffect(() => {
    if (settledRef.current) return;
    if (query.isError) {
      settledRef.current = true;
      onSettled(flight, false);
    } else if (firstPage && !firstPage.refining && !query.isFetching) {
      settledRef.current = true;
      onSettled(flight, true);
    }
  }, [query.isError, query.isFetching, firstPage, flight, onSettled]);

  return null;
}
