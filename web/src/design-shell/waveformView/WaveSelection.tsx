// The overlay of the waveform selection: two resize handles (keys and pointer, with the hold-to-
// stretch gesture when the caller offers amplitude stretch) and, when a transfer is available,
// the drag handle that takes the selection out as a clip.
import { useEffect, useRef, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { percentOfDuration, resizeSelection, type Selection } from '../sound/previewRanges';
import { createHandleGesture, stretchHoldMs, type HandleGesture, type SelectionEdge, type StretchOffer } from './selectionHandleGesture';

export const transferDragThresholdPx = 5;
const keyStep = 0.1;
const shiftKeyStep = 1;

export interface SelectionStretch extends StretchOffer {
  onChange: (value: number) => void;
  onCommit: (value: number) => void;
}

export interface SelectionTransfer {
  busy: boolean;
  /** The pointer moved 5 px from a press on the drag handle: start the transfer drag. */
  onDragStart: (event: PointerEvent) => void;
  /** Enter or Space on the drag handle. */
  onKeyboardTransfer: () => void;
  title?: string;
}

export interface WaveSelectionProps {
  selection: Selection;
  onChange: (selection: Selection) => void;
  onCommit: (selection: Selection) => void;
  handleTitles: { start: string; end: string };
  stretch?: SelectionStretch | null;
  transfer?: SelectionTransfer | null;
}

export function WaveSelection({ selection, onChange, onCommit, handleTitles, stretch, transfer }: WaveSelectionProps) {
  const overlay = useRef<HTMLDivElement>(null);
  const stopGesture = useRef<(() => void) | null>(null);
  useEffect(() => () => stopGesture.current?.(), []);

  const onHandleKey = (edge: SelectionEdge) => (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    const step = (event.shiftKey ? shiftKeyStep : keyStep) * (event.key === 'ArrowLeft' ? -1 : 1);
    const next = resizeSelection(selection, edge, (edge === 'start' ? selection.start : selection.end) + step);
    onChange(next);
    onCommit(next);
  };

  const onHandlePress = (edge: SelectionEdge) => (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0 || !event.isPrimary) return;
    event.preventDefault();
    event.stopPropagation();
    stopGesture.current?.();
    const track = overlay.current?.parentElement;
    const rect = track?.getBoundingClientRect();
    const gesture: HandleGesture = createHandleGesture({
      edge,
      x: event.clientX,
      y: event.clientY,
      selection,
      stretch: stretch ? { value: stretch.value, max: stretch.max } : null,
      percentAt: (x) => (rect ? percentOfDuration(x, rect.left, rect.width) : 0),
      onSelection: onChange,
      onCommitSelection: onCommit,
      onStretch: stretch?.onChange,
      onCommitStretch: stretch?.onCommit,
    });
    const { pointerId } = event;
    const timer = stretch ? window.setTimeout(() => gesture.holdElapsed(), stretchHoldMs) : undefined;
    const move = (e: PointerEvent) => {
      if (e.pointerId === pointerId) gesture.move(e.clientX, e.clientY);
    };
    const up = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      stop();
      gesture.release();
    };
    const cancel = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      stop();
      gesture.cancel();
    };
    const stop = () => {
      window.clearTimeout(timer);
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', cancel);
      stopGesture.current = null;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', cancel);
    stopGesture.current = stop;
  };

  const onDragHandlePress = (event: ReactPointerEvent<HTMLElement>) => {
    if (!transfer || transfer.busy || event.button !== 0 || event.pointerType === 'touch') return;
    event.preventDefault();
    event.stopPropagation();
    stopGesture.current?.();
    const { pointerId, clientX: x0, clientY: y0 } = event;
    const move = (e: PointerEvent) => {
      if (e.pointerId !== pointerId || Math.hypot(e.clientX - x0, e.clientY - y0) < transferDragThresholdPx) return;
      stop();
      transfer.onDragStart(e);
    };
    const end = (e: PointerEvent) => {
      if (e.pointerId === pointerId) stop();
    };
    const stop = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
      stopGesture.current = null;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    stopGesture.current = stop;
  };

  const onDragHandleKey = (event: KeyboardEvent<HTMLElement>) => {
    if (!transfer || transfer.busy || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    transfer.onKeyboardTransfer();
  };

  const handle = (edge: SelectionEdge) => (
    <div
      className={`wave-selection-resize-handle ${edge}`}
      role="slider"
      tabIndex={0}
      title={handleTitles[edge]}
      aria-label={handleTitles[edge]}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round((edge === 'start' ? selection.start : selection.end) * 100) / 100}
      aria-orientation="horizontal"
      onKeyDown={onHandleKey(edge)}
      onPointerDown={onHandlePress(edge)}
    />
  );

  return (
    <div ref={overlay} className="wave-selection" style={{ left: `${selection.start}%`, width: `${selection.end - selection.start}%` }}>
      {handle('start')}
      {handle('end')}
      {transfer ? (
        <div
          className={`wave-selection-drag-handle${transfer.busy ? ' busy' : ''}`}
          role="button"
          tabIndex={0}
          title={transfer.title}
          aria-label={transfer.title}
          aria-busy={transfer.busy}
          aria-disabled={transfer.busy}
          onPointerDown={onDragHandlePress}
          onKeyDown={onDragHandleKey}
        />
      ) : null}
    </div>
  );
}
