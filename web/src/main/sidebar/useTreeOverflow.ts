// Whether the tree overflows its box, watched on the box and its sections.
import { useEffect, useState, type RefObject } from 'react';

export function useTreeOverflow(box: RefObject<HTMLElement | null>): boolean {
  const [overflowing, setOverflowing] = useState(false);
  useEffect(() => {
    const element = box.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const measure = () => setOverflowing(element.scrollHeight > element.clientHeight + 1);
    const observer = new ResizeObserver(measure);
    const watch = () => {
      observer.disconnect();
      observer.observe(element);
      for (const child of Array.from(element.children)) observer.observe(child);
    };
    watch();
    // Sections come and go with the data: watch the new ones too.
    const mutations = typeof MutationObserver === 'undefined' ? null : new MutationObserver(() => {
      watch();
      measure();
    });
    mutations?.observe(element, { childList: true });
    measure();
    return () => {
      observer.disconnect();
      mutations?.disconnect();
    };
  }, [box]);
  return overflowing;
}
