// Closing a pop-up on a pointer press outside it, except on the button that opens it (which
// toggles it itself).
import { useEffect, type RefObject } from 'react';

/** Calls `onOutside` for a press outside `container` that is not inside an element matching `exceptSelector`. */
export function useOutsidePress(container: RefObject<HTMLElement>, exceptSelector: string, onOutside: () => void): void {
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      if (container.current?.contains(target)) return;
      if (target instanceof Element && target.closest(exceptSelector)) return;
      onOutside();
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, [container, exceptSelector, onOutside]);
}

/** Calls `onEscape` for Escape anywhere on the page. */
export function useEscape(onEscape: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      onEscape();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onEscape]);
}
