// Whether an element has come near the viewport: true at once when asked (or where the platform
// has no intersection observer), else from the first moment the element is within 120 px above
// or below the viewport; it stays true and observing stops. Inside a scrolling container (a result
// table) the viewport is that container's visible area, so that the margin reaches rows the
// container still hides. A container can name itself through `NearViewportRootContext`, which
// spares each element the walk up its ancestors' computed styles; the elements watched within one
// container share one observer, so a row mounting during a scroll adds no observer of its own.
import { createContext, useContext, useEffect, useState, type RefObject } from 'react';
import { latestEntries } from './latestIntersection';

export const nearViewportMarginPx = 120;

/** The scrolling container around the elements below it, when it knows itself. */
export const NearViewportRootContext = createContext<RefObject<Element | null> | null>(null);

/** The nearest ancestor that scrolls vertically, else null (the page's viewport). */
export function scrollingAncestor(element: Element): Element | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll' || overflow === 'overlay') return node;
  }
  return null;
}

interface SharedObserver {
  observer: IntersectionObserver;
  waiting: Map<Element, () => void>;
}

const observers = new Map<Element | null, SharedObserver>();

/** Calls `onNear` once the element comes near the root's visible area; gives the way to stop. */
function watchNear(element: Element, root: Element | null, onNear: () => void): () => void {
  let shared = observers.get(root);
  if (!shared) {
    const waiting = new Map<Element, () => void>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of latestEntries(entries).values()) {
          if (!entry.isIntersecting) continue;
          const near = waiting.get(entry.target);
          if (!near) continue;
          waiting.delete(entry.target);
          observer.unobserve(entry.target);
          near();
        }
      },
      { root, rootMargin: `${nearViewportMarginPx}px 0px ${nearViewportMarginPx}px 0px` },
    );
    shared = { observer, waiting };
    observers.set(root, shared);
  }
  const { observer, waiting } = shared;
  waiting.set(element, onNear);
  observer.observe(element);
  return () => {
    if (waiting.get(element) === onNear) {
      waiting.delete(element);
      observer.unobserve(element);
    }
    if (waiting.size === 0 && observers.get(root) === shared) {
      observer.disconnect();
      observers.delete(root);
    }
  };
}

/**
 * `target`: the element, or a ref to it that is read once the component has mounted — a ref
 * spares a component the render that storing its element in state would cost on every mount.
 */
export function useNearViewport(target: Element | RefObject<Element | null> | null, immediately = false): boolean {
  const [near, setNear] = useState(() => immediately || typeof IntersectionObserver === 'undefined');
  const shown = near || immediately || typeof IntersectionObserver === 'undefined';
  const rootRef = useContext(NearViewportRootContext);
  useEffect(() => {
    if (shown) {
      if (!near) setNear(true);
      return;
    }
    const element = target && 'current' in target ? target.current : target;
    if (!element) return;
    const root = rootRef?.current ?? scrollingAncestor(element);
    return watchNear(element, root, () => setNear(true));
  }, [target, shown, near, rootRef]);
  return shown;
}

/** The waveform view parts' form of the hook, which is also true at once when there is no element. */
export function useLazyVisible(target: Element | RefObject<Element | null> | null, visibleAtOnce = false): boolean {
  return useNearViewport(target, visibleAtOnce || target === null);
}
