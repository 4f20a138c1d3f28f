// A press on a resize handle of the waveform selection. Moved at once, it resizes the selection.
// Held still for 350 ms (when the caller offers amplitude stretch), it becomes a stretch gesture:
// moving outward raises the stretch by 1 per 120 px, anchored at the opposite edge.
import { resizeSelection, type Selection } from '../sound/previewRanges';

export type SelectionEdge = 'start' | 'end';

export const stretchHoldMs = 350;
export const handleMoveThresholdPx = 4;
export const stretchPxPerUnit = 120;

export interface StretchOffer {
  value: number;
  max: number;
}

/** The stretch after the pointer moved `dxPx` since the press: outward raises it, within 1 and `max`, 2 decimals. */
export function stretchAfterMove(startValue: number, edge: SelectionEdge, dxPx: number, max: number): number {
  const outward = edge === 'start' ? -dxPx : dxPx;
  const value = Math.max(1, Math.min(max, startValue + outward / stretchPxPerUnit));
  return Math.round(value * 100) / 100;
}

export interface HandleGestureOptions {
  edge: SelectionEdge;
  x: number;
  y: number;
  selection: Selection;
  stretch?: StretchOffer | null;
  /** The percent of the waveform under a pointer x. */
  percentAt: (x: number) => number;
  onSelection: (selection: Selection) => void;
  onCommitSelection: (selection: Selection) => void;
  onStretch?: (value: number) => void;
  onCommitStretch?: (value: number) => void;
}

export type HandleGestureMode = 'pending' | 'resize' | 'stretch';

export interface HandleGesture {
  readonly mode: HandleGestureMode;
  /** The hold time has passed without a move of 4 px. */
  holdElapsed(): void;
  move(x: number, y: number): void;
  release(): void;
  cancel(): void;
}

export function createHandleGesture(options: HandleGestureOptions): HandleGesture {
  const { edge, selection: pressed, stretch } = options;
  let mode: HandleGestureMode = 'pending';
  let latestSelection = pressed;
  let latestStretch = stretch?.value ?? 1;
  let moved = false;

  const resizeTo = (x: number) => {
    latestSelection = resizeSelection(pressed, edge, options.percentAt(x));
    moved = true;
    options.onSelection(latestSelection);
  };

  return {
    get mode() {
      return mode;
    },
    holdElapsed() {
      if (mode === 'pending' && stretch && options.onStretch) mode = 'stretch';
    },
    move(x, y) {
      if (mode === 'stretch' && stretch) {
        latestStretch = stretchAfterMove(stretch.value, edge, x - options.x, stretch.max);
        options.onStretch?.(latestStretch);
        return;
      }
      if (mode === 'pending') {
        if (Math.hypot(x - options.x, y - options.y) < handleMoveThresholdPx) return;
        mode = 'resize';
      }
      resizeTo(x);
    },
    release() {
      if (mode === 'stretch') {
        options.onCommitStretch?.(latestStretch);
      } else if (moved) {
        options.onCommitSelection(latestSelection);
      }
    },
    cancel() {
      options.onSelection(pressed);
      if (mode === 'stretch' && stretch) options.onStretch?.(stretch.value);
    },
  };
}
