// Whether the filter recall bar shows: the filter panel is open, the results are scrolled and the
// panel's bottom edge has gone above the scroll area's top (28 px, or 72 px once shown, so the bar
// does not flicker at the edge).
import { useEffect, useRef, useState, type RefObject } from 'react';

export const recallShowPx = 28;
export const recallKeepPx = 72;

export function shouldShowRecall(open: boolean, scrollTop: number, panelBottom: number, containerTop: number, shown: boolean): boolean {
  if (!open || scrollTop <= 0) return false;
  return panelBottom < containerTop + (shown ? recallKeepPx : recallShowPx);
}

export function useRecallBar(scroller: RefObject<HTMLElement>, panel: RefObject<HTMLElement>, open: boolean): boolean {
  const [shown, setShown] = useState(false);
  const shownRef = useRef(false);
  useEffect(() => {
    const element = scroller.current;
    if (!element) return undefined;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const bottom = panel.current?.getBoundingClientRect().bottom ?? Number.POSITIVE_INFINITY;
      const next = shouldShowRecall(open, element.scrollTop, bottom, element.getBoundingClientRect().top, shownRef.current);
      shownRef.current = next;
      setShown(next);
    };
    const schedule = () => {
      if (!frame) frame = window.requestAnimationFrame(measure);
    };
    measure();
    element.addEventListener('scroll', schedule, { passive: true });
    return () => {
      window.cancelAnimationFrame(frame);
      element.removeEventListener('scroll', schedule);
    };
  }, [scroller, panel, open]);
  return shown;
}
