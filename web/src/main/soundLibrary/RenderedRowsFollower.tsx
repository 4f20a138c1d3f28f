// What follows the rows the result table has rendered: the next page near the end of the results
// and the idle prefetch of the rendered rows' thumbnails. It renders nothing and is the only part of
// the page that renders again when a scroll step renders other rows.
import { useMemo } from 'react';
import { useIdleArtworkPrefetch } from './artwork/useIdleArtworkPrefetch';
import type { SoundRow } from './soundRow';
import { useLastRenderedRow, useResultPaging, type LastRenderedRowStore, type ResultPagingInput } from './useResultPaging';

/** The rows before the last rendered one that the prefetch looks at (the rendered rows and a few more). */
const prefetchWindowRows = 45;

export function RenderedRowsFollower({
  store,
  paging,
  rows,
  prefetch,
}: {
  store: LastRenderedRowStore;
  paging: ResultPagingInput;
  rows: readonly SoundRow[];
  prefetch: { active: boolean; enabled: boolean };
}) {
  const lastRenderedIndex = useLastRenderedRow(store, paging.resultsScopeKey);
  useResultPaging(paging, lastRenderedIndex);
  const renderedRows = useMemo(() => (lastRenderedIndex >= 0 ? rows.slice(Math.max(0, lastRenderedIndex - prefetchWindowRows), lastRenderedIndex + 1) : []), [rows, lastRenderedIndex]);
  useIdleArtworkPrefetch({ active: prefetch.active, enabled: prefetch.enabled, nearAssets: renderedRows, scopeKey: paging.resultsScopeKey });
  return null;
}
