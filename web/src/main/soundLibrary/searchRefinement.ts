// A search whose first page is still refining is provisional: later pages fetched against it are
// dropped once the ranking settles, so they are fetched again in the final order.
import type { InfiniteData } from '@tanstack/react-query';

interface RefiningPage {
  refining?: boolean;
}

export const isRefining = (data: InfiniteData<RefiningPage, unknown> | undefined): boolean => data?.pages[0]?.refining === true;

/** Cuts the cached pages back to the first when the first page turns from refining to settled. */
export function cutBackAfterRefinement<Page extends RefiningPage>(
  previous: InfiniteData<Page, unknown> | undefined,
  next: InfiniteData<Page, unknown>,
): InfiniteData<Page, unknown> {
  if (!isRefining(previous) || isRefining(next) || next.pages.length <= 1) return next;
  return { pages: next.pages.slice(0, 1), pageParams: next.pageParams.slice(0, 1) };
}

/** The cursor of the next page: none while any loaded page is refining or at the end. */
export function nextSearchCursor(pages: Array<RefiningPage & { next_cursor?: string | null }>): string | undefined {
  if (pages.some((page) => page.refining === true)) return undefined;
  return pages[pages.length - 1]?.next_cursor ?? undefined;
}
