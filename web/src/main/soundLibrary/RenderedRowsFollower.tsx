// What follows the rows the result table has rendered: the next page near the end of the results
// and the idle prefetch of the rendered rows' thumbnails. It renders nothing and is the only part of
// the page that renders again when a scroll step renders other rows.
import { useMemo } from 'react';
import { useIdleArtworkPrefetch } from './artwork/useIdleArtworkPrefetch';
import type { SoundRow } from './soundRow';
import { useRenderedRows, useResultPaging, type RenderedRowsStore, type ResultPagingInput } from './useResultPaging';

export function RenderedRowsFollower({
  store,
  paging,
  rows,
  prefetch,
}: {
  store: RenderedRowsStore;
  paging: ResultPagingInput;
  rows: readonly SoundRow[];
  prefetch: { active: boolean; enabled: boolean };
}) {
  const { first, last } = useRenderedRows(store, paging.resultsScopeKey);
  useResultPaging(paging, last);
  const renderedRows = useMemo(() => (first >= 0 && last >= first ? rows.slice(first, last + 1) : []), [rows, first, last]);
  useIdleArtworkPrefetch({ active: prefetch.active, enabled: prefetch.enabled, nearAssets: renderedRows, scopeKey: paging.resultsScopeKey });
  return null;
}
