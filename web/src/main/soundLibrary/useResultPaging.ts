// Paging of the shown results: the results scope key (tab, image group, request), the last row the
// table rendered for it, and the next page once that row comes within ten rows of the end. The last
// rendered row lives in a small store rather than in the page's state: it changes on nearly every
// scroll step, and only the few parts that follow it render again, not the whole page.
import { useEffect, useSyncExternalStore } from 'react';

const nextPageWithinRows = 10;

interface LastRenderedRow {
  key: string;
  index: number;
}

export interface LastRenderedRowStore {
  set: (key: string, index: number) => void;
  get: () => LastRenderedRow;
  subscribe: (listener: () => void) => () => void;
}

export function createLastRenderedRowStore(): LastRenderedRowStore {
  let current: LastRenderedRow = { key: '', index: -1 };
  const listeners = new Set<() => void>();
  return {
    set(key, index) {
      if (current.key === key && current.index === index) return;
      current = { key, index };
      for (const listener of [...listeners]) listener();
    },
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The index of the last rendered row of the current results, or -1. */
export function useLastRenderedRow(store: LastRenderedRowStore, resultsScopeKey: string): number {
  const last = useSyncExternalStore(store.subscribe, store.get);
  return last.key === resultsScopeKey ? last.index : -1;
}

export interface ResultPagingInput {
  active: boolean;
  resultsScopeKey: string;
  /** The tab shows frozen rows: nothing to page. */
  frozen: boolean;
  refining: boolean;
  rowCount: number;
  query: { hasNextPage: boolean; isFetchingNextPage: boolean; fetchNextPage: () => Promise<unknown> };
}

export function useResultPaging({ active, frozen, refining, rowCount, query }: ResultPagingInput, lastRenderedIndex: number): void {
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = query;
  useEffect(() => {
    if (!active || lastRenderedIndex < 0 || frozen || !hasNextPage || isFetchingNextPage || refining) return;
    if (rowCount === 0 || lastRenderedIndex < rowCount - 1 - nextPageWithinRows) return;
    void fetchNextPage();
  }, [active, lastRenderedIndex, frozen, hasNextPage, isFetchingNextPage, refining, rowCount, fetchNextPage]);
}
