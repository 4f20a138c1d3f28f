// Find similar as the sound library page runs it: the answers go into the tab that started the
// search, unless that tab has since been searched again, closed or replaced by the navigation
// history. Each tab carries a generation that these raise; a delivery made for an older generation
// is refused, so a late answer can land neither in the new search of its tab nor in a new tab that
// got its id. Searches of a recorded take go the same way, and a new database scope ends them too.
// A tab shows the newer of a find similar and a take search: starting one ends the other.
import { useCallback, useEffect, useRef } from 'react';
import type { SoundRow } from '../soundRow';
import type { SoundTab } from '../soundTabs';
import { putRecordsIntoTab } from './putRecordsIntoTab';
import { useFindSimilarActions, type FindSimilarActions, type FindSimilarActionsInput, type SimilarDelivery } from './useFindSimilarActions';

export interface TabFindSimilarInput extends Omit<FindSimilarActionsInput, 'openDelivery'> {
  sourceTabsRef: { current: SoundTab[] };
  activeTabRef: { current: number };
  setSourceTabs: (tabs: SoundTab[]) => void;
  dropFlight: (tabId: number) => void;
  selectFirst: (row: SoundRow | null) => void;
}

/** A search of the current tab that runs outside the find-similar runner (a recorded take's). */
export interface TabSearch {
  /** Aborted once the search is superseded. */
  signal: AbortSignal;
  /** Puts the records, as find-similar results named `name`, into the tab that opened the search, unless it is superseded. */
  deliver: SimilarDelivery;
  /** The search is over. */
  close: () => void;
}

export interface TabFindSimilar {
  similar: FindSimilarActions;
  /** The tab is searched again, closed or replaced: its running searches end and their late answers are refused. */
  endTabSearch: (tabId: number) => void;
  /** Opens a search for the tab in view. */
  openTabSearch: () => TabSearch;
}

export function useTabFindSimilar(input: TabFindSimilarInput): TabFindSimilar {
  const { sourceTabsRef, activeTabRef, setSourceTabs, dropFlight, selectFirst } = input;
  const generations = useRef(new Map<number, number>());
  const generationOf = (tabId: number) => generations.current.get(tabId) ?? 0;
  const latest = useRef({ setSourceTabs, dropFlight, selectFirst });
  latest.current = { setSourceTabs, dropFlight, selectFirst };
  const openSearches = useRef(new Map<AbortController, number>());

  /** Where an answer for the tab goes, refused once the tab's generation has moved on. */
  const deliveryFor = useCallback(
    (tabId: number): SimilarDelivery => {
      const generation = generationOf(tabId);
      return (records, name) => {
        if (generationOf(tabId) !== generation) return;
        const deps = latest.current;
        putRecordsIntoTab({ sourceTabsRef, activeTabRef, setSourceTabs: deps.setSourceTabs, dropFlight: deps.dropFlight, selectFirst: deps.selectFirst }, tabId, records, name, true);
      };
    },
    [sourceTabsRef, activeTabRef],
  );

  const abortSearches = useCallback((which: (tabId: number) => boolean) => {
    for (const [controller, owner] of openSearches.current) {
      if (!which(owner)) continue;
      controller.abort();
      openSearches.current.delete(controller);
    }
  }, []);

  // A find similar that starts ends the tab's take search.
  const openDelivery = useCallback(
    (tabId: number): SimilarDelivery => {
      abortSearches((owner) => owner === tabId);
      return deliveryFor(tabId);
    },
    [abortSearches, deliveryFor],
  );

  const { tabId, scopeKey, scopedIds, selectedSound, lang, fallbackName, learningQuery } = input;
  const similar = useFindSimilarActions({ tabId, scopeKey, scopedIds, selectedSound, lang, fallbackName, learningQuery, openDelivery });

  const { cancel } = similar;
  const endTabSearch = useCallback(
    (ended: number) => {
      generations.current.set(ended, generationOf(ended) + 1);
      cancel(ended);
      abortSearches((owner) => owner === ended);
    },
    [cancel, abortSearches],
  );

  const openTabSearch = useCallback((): TabSearch => {
    const owner = sourceTabsRef.current[activeTabRef.current]?.id ?? tabId;
    // It ends the tab's find similar, and a take search before it.
    cancel(owner);
    abortSearches((searching) => searching === owner);
    const controller = new AbortController();
    openSearches.current.set(controller, owner);
    const deliver = deliveryFor(owner);
    return {
      signal: controller.signal,
      deliver: (records, name) => {
        if (!controller.signal.aborted) deliver(records, name);
      },
      close: () => void openSearches.current.delete(controller),
    };
  }, [sourceTabsRef, activeTabRef, tabId, cancel, abortSearches, deliveryFor]);

  // A new database scope, like leaving the page, ends every search still running.
  const scopeRef = useRef(scopeKey);
  useEffect(() => {
    if (scopeRef.current === scopeKey) return;
    scopeRef.current = scopeKey;
    abortSearches(() => true);
  }, [scopeKey, abortSearches]);
  useEffect(() => () => abortSearches(() => true), [abortSearches]);

  return { similar, endTabSearch, openTabSearch };
}
