// Waveform selections (percent of the sound's duration) and the play ranges built from a
// selection, a cue or a playhead position (seconds).

/** A selection in percent, 0 to 100; usable only when both ends are finite and `end` > `start`. */
export interface Selection {
  start: number;
  end: number;
}

/** Where a preview begins, where its loop starts and where its range ends, in seconds. */
export interface PreviewPlayRange {
  start: number;
  rangeStart: number;
  end: number;
}

/** Pointer travel in pixels before a press on the waveform becomes a selection drag. */
export const selectionDragThresholdPx = 4;
const cueSnapSeconds = 0.001;
/** The narrowest selection a resize leaves, in percent (narrower ones keep their width). */
const minimumResizeWidth = 0.01;

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);
const clampPercent = (value: number): number => clamp(value, 0, 100);

/** The selection between two percents, in either order; null when either is not finite or both clamp to the same point. */
export function selectionFromPercents(a: number, b: number): Selection | null {
  if (!Number.isFinite(a) || !Number.isFinite(b)) return null;
  const low = clampPercent(Math.min(a, b));
  const high = clampPercent(Math.max(a, b));
  return low === high ? null : { start: low, end: high };
}

export const isValidTimeRange = (selection: Selection | null | undefined): selection is Selection =>
  selection != null && Number.isFinite(selection.start) && Number.isFinite(selection.end) && selection.end > selection.start;

export const isPercentInSelection = (selection: Selection | null | undefined, percent: number): boolean =>
  isValidTimeRange(selection) && Number.isFinite(percent) && percent >= selection.start && percent <= selection.end;

export const exceedsSelectionDragThreshold = (x0: number, x1: number): boolean =>
  Number.isFinite(x0) && Number.isFinite(x1) && Math.abs(x1 - x0) >= selectionDragThresholdPx;

/**
 * Moves one edge to `percent` (clamped to 0 to 100); the edges never cross: the selection keeps
 * at least min(0.01, its width) percent. An invalid selection or a non-finite percent changes nothing.
 */
export function resizeSelection(selection: Selection, edge: 'start' | 'end', percent: number): Selection {
  if (!isValidTimeRange(selection) || !Number.isFinite(percent)) return selection;
  const width = Math.min(minimumResizeWidth, selection.end - selection.start);
  const p = clampPercent(percent);
  return edge === 'start' ? { start: Math.min(p, selection.end - width), end: selection.end } : { start: selection.start, end: Math.max(p, selection.start + width) };
}

/** Where `value` lies between `origin` and `origin + length`, in percent (0 to 100; 0 without a length). */
export function percentOfDuration(value: number, origin: number, length: number): number {
  if (!Number.isFinite(length) || length <= 0 || !Number.isFinite(value) || !Number.isFinite(origin)) return 0;
  return clampPercent(((value - origin) / length) * 100);
}

const usableDuration = (duration: number): number => (Number.isFinite(duration) && duration > 0 ? duration : 0);

/** The selection in seconds, or null unless its end is after its start. */
export function selectionToSeconds(selection: Selection | null | undefined, duration: number): { startSeconds: number; endSeconds: number } | null {
  if (!selection || !Number.isFinite(selection.start) || !Number.isFinite(selection.end)) return null;
  const d = usableDuration(duration);
  const startSeconds = (d * clampPercent(selection.start)) / 100;
  const endSeconds = (d * clampPercent(selection.end)) / 100;
  return endSeconds > startSeconds ? { startSeconds, endSeconds } : null;
}

export const isPreviewTarget = <T>(a: T, b: T, path: string | null | undefined): boolean => a === b && path != null && path !== '';

export const isSameTarget = <T>(a: T | null | undefined, b: T | null | undefined): boolean => a != null && a === b;

/** What plays: the selection, else the whole sound. */
export function previewPlayRange(duration: number, selection: Selection | null | undefined): Pick<PreviewPlayRange, 'start' | 'end'> {
  const range = selectionToSeconds(selection, duration);
  return range ? { start: range.startSeconds, end: range.endSeconds } : { start: 0, end: usableDuration(duration) };
}

/** Play from the cue: inside the selection (from its start when the cue sits at its end), else from the cue to the end of the sound. */
export function previewStartFromCue(duration: number, selection: Selection | null | undefined, cue: number): PreviewPlayRange {
  const d = usableDuration(duration);
  const range = selectionToSeconds(selection, d);
  if (range) {
    let start = Number.isFinite(cue) ? clamp(cue, range.startSeconds, range.endSeconds) : range.startSeconds;
    if (range.endSeconds - start <= cueSnapSeconds) start = range.startSeconds;
    return { start, rangeStart: range.startSeconds, end: range.endSeconds };
  }
  let start = Number.isFinite(cue) ? clamp(cue, 0, d) : 0;
  if (d > 0 && d - start <= cueSnapSeconds) start = 0;
  return { start, rangeStart: start, end: d };
}

/** Play on from the playhead: kept inside the selection, else from there to the end of the sound. */
export function previewStartFromPosition(duration: number, selection: Selection | null | undefined, position: number): PreviewPlayRange {
  const d = usableDuration(duration);
  const range = selectionToSeconds(selection, d);
  if (range) {
    const start = Number.isFinite(position) ? clamp(position, range.startSeconds, range.endSeconds) : range.startSeconds;
    return { start, rangeStart: range.startSeconds, end: range.endSeconds };
  }
  const start = Number.isFinite(position) ? clamp(position, 0, d) : 0;
  return { start, rangeStart: start, end: d };
}

/** Where the cue rests: the selection's start, else the cue kept inside the sound. */
export function previewCuePosition(duration: number, selection: Selection | null | undefined, cue: number): number {
  const d = usableDuration(duration);
  const range = selectionToSeconds(selection, d);
  if (range) return range.startSeconds;
  if (!Number.isFinite(cue)) return 0;
  return d > 0 ? clamp(cue, 0, d) : clamp(cue, 0, Math.max(0, cue));
}
