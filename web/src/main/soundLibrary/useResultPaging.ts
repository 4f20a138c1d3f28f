// Paging of the shown results: the results scope key (tab, image group, request), the last row the
// table rendered for it, and the next page once that row comes within ten rows of the end.
import { useCallback, useEffect, useState } from 'react';

const nextPageWithinRows = 10;

export interface ResultPagingInput {
  active: boolean;
  resultsScopeKey: string;
  /** The tab shows frozen rows: nothing to page. */
  frozen: boolean;
  refining: boolean;
  rowCount: number;
  query: { hasNextPage: boolean; isFetchingNextPage: boolean; fetchNextPage: () => Promise<unknown> };
}

export function useResultPaging({ active, resultsScopeKey, frozen, refining, rowCount, query }: ResultPagingInput) {
  const [lastRendered, setLastRendered] = useState({ key: resultsScopeKey, index: -1 });
  const onLastRenderedRow = useCallback(
    (index: number) => setLastRendered((current) => (current.key === resultsScopeKey && current.index === index ? current : { key: resultsScopeKey, index })),
    [resultsScopeKey],
  );
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = query;
  useEffect(() => {
    if (!active || lastRendered.key !== resultsScopeKey || frozen || !hasNextPage || isFetchingNextPage || refining) return;
    if (rowCount === 0 || lastRendered.index < rowCount - 1 - nextPageWithinRows) return;
    void fetchNextPage();
  }, [active, lastRendered, resultsScopeKey, frozen, hasNextPage, isFetchingNextPage, refining, rowCount, fetchNextPage]);
  /** The index of the last rendered row of the current results, or -1. */
  const lastRenderedIndex = lastRendered.key === resultsScopeKey ? lastRendered.index : -1;
  return { onLastRenderedRow, lastRenderedIndex };
}
