// The results as the gallery shows them: the first 120 cards, 120 more each time the sentinel
// comes within 300 px of the scroll container's bottom, back to 120 when the search, scope,
// filters or folder change (a folder change also scrolls to the top), and the reveal counter
// whose parity picks the cards' entrance animation.
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { isIntersectingNow } from '../../design-shell/latestIntersection';
import type { PluginCard } from './pluginCards';
import type { PluginGroup } from './pluginTypes';

export const pageSize = 120;
const sentinelMarginPx = 300;

/** Scrolls without relying on `scrollTo`, which not every element implementation has. */
export function scrollElement(element: HTMLElement | null, to: { top?: number; left?: number }): void {
  if (!element) return;
  if (to.top !== undefined) element.scrollTop = to.top;
  if (to.left !== undefined) element.scrollLeft = to.left;
}

export const prefersReducedMotion = (): boolean => window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;

export interface PagingInputs {
  active: boolean;
  results: readonly PluginGroup[];
  toCard: (group: PluginGroup) => PluginCard;
  /** Changes whenever the search, scope, enabled filters or folder change. */
  filterKey: string;
  folderFilter: string | null;
  /** Changes whenever the scope, folder, enabled filters or view change. */
  revealKey: string;
  view: 'grid' | 'list';
  scroller: RefObject<HTMLDivElement>;
  sentinel: RefObject<HTMLDivElement>;
}

export function usePluginPaging({ active, results, toCard, filterKey, folderFilter, revealKey, view, scroller, sentinel }: PagingInputs) {
  const [shownCount, setShownCount] = useState(pageSize);
  const cards = useMemo(() => results.slice(0, shownCount).map(toCard), [results, shownCount, toCard]);
  useEffect(() => setShownCount(pageSize), [filterKey]);
  useEffect(() => {
    scrollElement(scroller.current, { top: 0 });
  }, [folderFilter, scroller]);
  const hasMore = results.length > shownCount;
  useEffect(() => {
    const target = sentinel.current;
    const root = scroller.current;
    if (!target || !root || typeof IntersectionObserver === 'undefined') return undefined;
    // One callback can say the sentinel came into view and left again: only its latest entry counts.
    const observer = new IntersectionObserver((entries) => isIntersectingNow(entries, target) && setShownCount((count) => count + pageSize), {
      root,
      rootMargin: `0px 0px ${sentinelMarginPx}px 0px`,
    });
    observer.observe(target);
    return () => observer.disconnect();
  }, [hasMore, shownCount, scroller, sentinel]);

  // Reveal: each change of what is shown alternates the cards' entrance animation.
  const [reveal, setReveal] = useState(0);
  const revealWhen = useRef(revealKey);
  useEffect(() => {
    if (revealWhen.current === revealKey) return;
    revealWhen.current = revealKey;
    if (active && view === 'grid' && results.length > 0 && !prefersReducedMotion()) setReveal((count) => count + 1);
  }, [revealKey, active, view, results.length]);

  return { cards, hasMore, reveal };
}
