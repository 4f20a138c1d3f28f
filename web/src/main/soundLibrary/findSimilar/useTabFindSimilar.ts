// Find similar as the sound library page runs it: the answers go into the tab that started the
// search, unless that tab has since been searched again or closed. Each tab carries a generation
// that a new search or a close raises; a delivery made for an older generation is refused, so a
// late answer can land neither in the new search of its tab nor in a new tab that got its id.
import { useCallback, useRef } from 'react';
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

export interface TabFindSimilar {
  similar: FindSimilarActions;
  /** The tab is searched again or closed: its running search ends and its late answer is refused. */
  endTabSearch: (tabId: number) => void;
}

export function useTabFindSimilar(input: TabFindSimilarInput): TabFindSimilar {
  const { sourceTabsRef, activeTabRef, setSourceTabs, dropFlight, selectFirst } = input;
  const generations = useRef(new Map<number, number>());
  const generationOf = (tabId: number) => generations.current.get(tabId) ?? 0;
  const latest = useRef({ setSourceTabs, dropFlight, selectFirst });
  latest.current = { setSourceTabs, dropFlight, selectFirst };

  const openDelivery = useCallback(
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

  const { tabId, scopeKey, scopedIds, selectedSound, lang, fallbackName, learningQuery } = input;
  const similar = useFindSimilarActions({ tabId, scopeKey, scopedIds, selectedSound, lang, fallbackName, learningQuery, openDelivery });

  const { cancel } = similar;
  const endTabSearch = useCallback(
    (tabId: number) => {
      generations.current.set(tabId, generationOf(tabId) + 1);
      cancel(tabId);
    },
    [cancel],
  );
  return { similar, endTabSearch };
}
