// Pointer dragging of cards and chain entries into the effect chain, with a label that follows
// the pointer and the chain list scrolling near its edges.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import { followPointer, holdBodyCursor } from '../pointerDrag';
import { listDropIndex, scrollNearEdge } from './EffectChainStrip';

export const dragThresholdPx = 6;
const pointerScrollStepPx = 12;

export type DragSource = { kind: 'card'; id: string; name: string } | { kind: 'chain'; index: number; id: string; name: string };

export interface DragLabel {
  name: string;
  x: number;
  y: number;
}

/** How a press ended: whether it became a drag, was cancelled, and was released over the chain. */
export interface DragOutcome {
  started: boolean;
  cancelled: boolean;
  overChain: boolean;
}

export interface PointerDragDeps {
  listRef: RefObject<HTMLOListElement>;
  blocked: () => boolean;
  onDrop: (source: DragSource, position: number) => void;
  /**
   * Called on the press itself (a card in the desktop host starts a drag-import there), with
   * what the gesture comes to once the pointer is released or the drag aborted.
   */
  onPress?: (source: DragSource, ended: Promise<DragOutcome>) => void;
}

export function usePluginPointerDrag(deps: PointerDragDeps) {
  const [label, setLabel] = useState<DragLabel | null>(null);
  const [dropPosition, setDropPosition] = useState<number | null>(null);
  const lastEndAt = useRef(0);
  const abortCurrent = useRef<(() => void) | null>(null);
  const latest = useRef(deps);
  latest.current = deps;

  const abort = useCallback(() => abortCurrent.current?.(), []);
  useEffect(() => abort, [abort]);

  const begin = useCallback((event: ReactPointerEvent<HTMLElement>, source: DragSource) => {
    if (event.button !== 0 || latest.current.blocked()) return;
    const startX = event.clientX;
    const startY = event.clientY;
    const element = event.currentTarget;
    const pointerId = event.pointerId;
    const state = { started: false, cancelled: false, overChain: false, x: startX, y: startY, position: null as number | null };
    let settle: (outcome: DragOutcome) => void = () => undefined;
    const ended = new Promise<DragOutcome>((resolve) => (settle = resolve));
    latest.current.onPress?.(source, ended);
    let frame = 0;
    let releaseCursor: (() => void) | null = null;

    const locate = () => {
      const list = latest.current.listRef.current;
      if (!list) return;
      const box = list.getBoundingClientRect();
      const inside = state.x >= box.left && state.x <= box.right && state.y >= box.top && state.y <= box.bottom;
      state.overChain = inside;
      if (inside) scrollNearEdge(list, state.x, pointerScrollStepPx);
      state.position = inside ? listDropIndex(list, state.x) : null;
      setDropPosition(state.position);
    };
    const tick = () => {
      locate();
      frame = window.requestAnimationFrame(tick);
    };
    const move = (moved: PointerEvent) => {
      state.x = moved.clientX;
      state.y = moved.clientY;
      if (!state.started) {
        if (Math.hypot(state.x - startX, state.y - startY) < dragThresholdPx) return;
        state.started = true;
        try {
          element.setPointerCapture(pointerId);
        } catch {
          // The element may be gone; the window still reports moves.
        }
        releaseCursor = holdBodyCursor('grabbing');
        frame = window.requestAnimationFrame(tick);
      }
      setLabel({ name: source.name, x: state.x + 14, y: state.y + 14 });
    };
    const finish = () => {
      window.cancelAnimationFrame(frame);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', cancel);
      window.removeEventListener('pointercancel', cancel, { capture: true });
      releaseCursor?.();
      setLabel(null);
      setDropPosition(null);
      abortCurrent.current = null;
      settle({ started: state.started, cancelled: state.cancelled, overChain: state.overChain });
      if (!state.started) return;
      lastEndAt.current = Date.now();
      const swallow = (click: MouseEvent) => {
        click.stopPropagation();
        click.preventDefault();
      };
      window.addEventListener('click', swallow, { capture: true, once: true });
      window.setTimeout(() => window.removeEventListener('click', swallow, { capture: true }), 0);
      if (!state.cancelled && state.position !== null) latest.current.onDrop(source, state.position);
    };
    const stop = followPointer(move, finish);
    const cancel = () => {
      state.cancelled = true;
      state.position = null;
      stop();
    };
    const onKey = (key: KeyboardEvent) => key.key === 'Escape' && cancel();
    window.addEventListener('keydown', onKey);
    // Before the gesture's own release handling, so a cancelled pointer drops nothing.
    window.addEventListener('pointercancel', cancel, { capture: true, once: true });
    window.addEventListener('blur', cancel);
    abortCurrent.current = cancel;
  }, []);

  return { label, dropPosition, begin, abort, lastDragEndAt: () => lastEndAt.current };
}
