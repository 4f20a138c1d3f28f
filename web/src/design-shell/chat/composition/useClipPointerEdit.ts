// Moving and trimming a clip with the pointer. A press becomes a drag once it has travelled the
// threshold; until then a release on the move area counts as a click. Cancel, loss of the
// pointer, a window blur and a hidden page abandon the drag.
import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import type { ClipTiming } from '../chatTypes';
import { applyTimingEdit, type TimingEditMode } from './clipTiming';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';
import { latestEndSeconds } from './timelineViewport';

export interface DragDraft {
  clipId: string;
  mode: TimingEditMode;
  timing: ClipTiming;
  /** The viewport (s) when the drag started; a move keeps it until the drag ends. */
  viewportDuration: number;
  /** The lead (ms) the timing is drawn against. */
  leadMs: number;
}

export interface ClipPress {
  clipId: string;
  mode: TimingEditMode;
  origin: ClipTiming;
  sourceDuration: number;
  viewport: number;
  leadMs: number;
  /** The lane's width in pixels. */
  laneWidth: number;
}

export interface ClipPointerCallbacks {
  onActivate: (press: ClipPress) => void;
  onDraft: (draft: DragDraft | null) => void;
  onCommit: (draft: DragDraft, origin: ClipTiming) => void;
  onClick: (clipId: string) => void;
}

export function useClipPointerEdit(callbacks: ClipPointerCallbacks) {
  const latest = useRef(callbacks);
  latest.current = callbacks;
  const detach = useRef<(() => void) | null>(null);

  const end = useCallback(() => {
    detach.current?.();
    detach.current = null;
  }, []);
  useEffect(() => end, [end]);

  const onPointerDown = useCallback(
    (event: ReactPointerEvent<Element>, press: ClipPress) => {
      if (event.button !== 0 || !event.isPrimary) return;
      end();
      const target = event.currentTarget;
      const pointerId = event.pointerId;
      try {
        target.setPointerCapture(pointerId);
      } catch {
        // A synthetic press has no pointer to capture; the listeners below still follow it.
      }
      const x0 = event.clientX;
      const pxPerSecond = press.viewport > 0 ? press.laneWidth / press.viewport : 0;
      let active = false;
      let draft: DragDraft | null = null;

      const move = (next: PointerEvent) => {
        if (next.pointerId !== pointerId) return;
        const dx = next.clientX - x0;
        if (!active && Math.abs(dx) < limits.dragThresholdPx) return;
        if (!active) {
          active = true;
          latest.current.onActivate(press);
        }
        const delta = pxPerSecond > 0 ? dx / pxPerSecond : 0;
        const timing = applyTimingEdit(press.mode, press.origin, delta, press.sourceDuration, latestEndSeconds(press.viewport), -press.leadMs);
        draft = { clipId: press.clipId, mode: press.mode, timing, viewportDuration: press.viewport, leadMs: press.leadMs };
        latest.current.onDraft(draft);
      };
      const up = (next: PointerEvent) => {
        if (next.pointerId !== pointerId) return;
        end();
        if (!active) {
          if (press.mode === 'move') latest.current.onClick(press.clipId);
          return;
        }
        if (draft) latest.current.onCommit(draft, press.origin);
        else latest.current.onDraft(null);
      };
      const abandon = () => {
        end();
        if (active) latest.current.onDraft(null);
      };
      const hidden = () => {
        if (document.visibilityState === 'hidden') abandon();
      };
      target.addEventListener('pointermove', move as EventListener);
      target.addEventListener('pointerup', up as EventListener);
      target.addEventListener('pointercancel', abandon);
      target.addEventListener('lostpointercapture', abandon);
      window.addEventListener('blur', abandon);
      document.addEventListener('visibilitychange', hidden);
      detach.current = () => {
        target.removeEventListener('pointermove', move as EventListener);
        target.removeEventListener('pointerup', up as EventListener);
        target.removeEventListener('pointercancel', abandon);
        target.removeEventListener('lostpointercapture', abandon);
        window.removeEventListener('blur', abandon);
        document.removeEventListener('visibilitychange', hidden);
      };
    },
    [end],
  );

  return { onPointerDown };
}
