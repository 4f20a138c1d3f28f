// Whether an element has come near the viewport: true at once when asked (or where the platform
// has no intersection observer), else from the first moment the element is within 120 px above
// or below the viewport; it stays true and observing stops. Inside a scrolling container (a result
// table) the viewport is that container's visible area, so that the margin reaches rows the
// container still hides.
import { useEffect, useState } from 'react';

export const nearViewportMarginPx = 120;

/** The nearest ancestor that scrolls vertically, else null (the page's viewport). */
export function scrollingAncestor(element: Element): Element | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll' || overflow === 'overlay') return node;
  }
  return null;
}

export function useNearViewport(element: Element | null, immediately = false): boolean {
  const [near, setNear] = useState(() => immediately || typeof IntersectionObserver === 'undefined');
  const shown = near || immediately || typeof IntersectionObserver === 'undefined';
  useEffect(() => {
    if (shown) {
      if (!near) setNear(true);
      return;
    }
    if (!element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          observer.disconnect();
          setNear(true);
        }
      },
      { root: scrollingAncestor(element), rootMargin: `${nearViewportMarginPx}px 0px ${nearViewportMarginPx}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, shown, near]);
  return shown;
}

/** The same hook under the name the waveform view parts use. */
export const useLazyVisible = useNearViewport;
