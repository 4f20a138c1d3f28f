// Whether an element has come within a margin of the visible part of the list that scrolls it:
// observed against that scrolling container (the nearest ancestor that scrolls), so that the
// margin reaches items the container still hides below or above its edge. Once near, it stays
// near and observing stops.
import { useEffect, useState, type RefObject } from 'react';
import { isIntersectingNow } from './latestIntersection';
import { scrollingAncestor } from './useNearViewport';

export interface NearScrollAreaOptions {
  /** Room above and below the visible area, in pixels. */
  marginPx: number;
  /** The share of the element that must be inside (0: any part). */
  threshold?: number;
}

/**
 * `watch`: observe now (false waits, and keeps the answer false). Where the platform cannot
 * observe, an element counts as near as soon as it is watched.
 */
export function useNearScrollArea(ref: RefObject<Element>, watch: boolean, { marginPx, threshold = 0 }: NearScrollAreaOptions): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const element = ref.current;
    if (!watch || near || !element) return undefined;
    if (typeof IntersectionObserver === 'undefined') {
      setNear(true);
      return undefined;
    }
    const observer = new IntersectionObserver((entries) => isIntersectingNow(entries, element) && setNear(true), {
      root: scrollingAncestor(element),
      rootMargin: `${marginPx}px 0px ${marginPx}px 0px`,
      threshold,
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, watch, near, marginPx, threshold]);
  return near;
}
