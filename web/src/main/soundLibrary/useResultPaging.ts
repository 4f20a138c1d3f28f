// Paging of the shown results: the results scope key (tab, image group, request), the rows the
// table rendered for it, and the next page once the last of them comes within ten rows of the end.
// The rendered rows live in a small store rather than in the page's state: they change on nearly
// every scroll step, and only the few parts that follow them render again, not the whole page.
import { useEffect, useSyncExternalStore } from 'react';

const nextPageWithinRows = 10;

/** The first and last index of the rows the table rendered for the results of `key`. */
export interface RenderedRows {
  key: string;
  first: number;
  last: number;
}

export interface RenderedRowsStore {
  set: (key: string, first: number, last: number) => void;
  get: () => RenderedRows;
  subscribe: (listener: () => void) => () => void;
}

const noRenderedRows: RenderedRows = { key: '', first: -1, last: -1 };

export function createRenderedRowsStore(): RenderedRowsStore {
  let current = noRenderedRows;
  const listeners = new Set<() => void>();
  return {
    set(key, first, last) {
      if (current.key === key && current.first === first && current.last === last) return;
      current = { key, first, last };
      for (const listener of [...listeners]) listener();
    },
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The rows rendered for the current results; first and last are -1 when none are. */
export function useRenderedRows(store: RenderedRowsStore, resultsScopeKey: string): RenderedRows {
  const rendered = useSyncExternalStore(store.subscribe, store.get);
  return rendered.key === resultsScopeKey ? rendered : noRenderedRows;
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
