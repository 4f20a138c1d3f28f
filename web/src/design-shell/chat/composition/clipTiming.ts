// Clip timing: normalising a timing, the source length a clip may use, and the moves and trims
// a pointer or key applies to it.
import type { ClipTiming, CompositionClip } from '../chatTypes';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';

export type TimingEditMode = 'move' | 'trim-start' | 'trim-end';

const finiteOr = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const roundSeconds = (seconds: number): number => Math.round(seconds * 1e6) / 1e6;

/** `startMs` a whole number no lower than `minimumStartMs`; both source times non-negative, 6 decimals. */
export function normalizeClipTiming(timing: ClipTiming, minimumStartMs = 0): ClipTiming {
  return {
    startMs: Math.max(Math.round(finiteOr(timing.startMs, 0)), minimumStartMs),
    sourceIn: roundSeconds(Math.max(0, finiteOr(timing.sourceIn, 0))),
    sourceOut: roundSeconds(Math.max(0, finiteOr(timing.sourceOut, 0))),
  };
}

export const sameTiming = (a: ClipTiming, b: ClipTiming): boolean => a.startMs === b.startMs && a.sourceIn === b.sourceIn && a.sourceOut === b.sourceOut;

/** A clip's used length in seconds, at least the minimum clip. */
export const clipLength = (timing: Pick<ClipTiming, 'sourceIn' | 'sourceOut'>): number =>
  Math.max(limits.minimumClipSeconds, finiteOr(timing.sourceOut, 0) - finiteOr(timing.sourceIn, 0));

/** The timing a clip carries; a clip without `startMs` gets the start the layout gave it. */
export function clipTiming(clip: CompositionClip, laidOutStartSeconds: number): ClipTiming {
  const start = typeof clip.startMs === 'number' && Number.isFinite(clip.startMs) ? clip.startMs : laidOutStartSeconds * 1000;
  return { startMs: start, sourceIn: finiteOr(clip.sourceIn, 0), sourceOut: finiteOr(clip.sourceOut, 0) };
}

/** The length of the clip's source: a fitted render's length, else its candidate's, never below `sourceOut`. */
export function clipSourceDuration(clip: CompositionClip): number {
  const sourceOut = finiteOr(clip.sourceOut, 0);
  const planned = finiteOr(clip.temporalPlan?.durationMs, 0) / 1000;
  if (planned > 0) return Math.max(planned, sourceOut);
  const candidate = clip.candidates?.find((entry) => entry.assetId === clip.assetId);
  return Math.max(finiteOr(candidate?.duration, 0), sourceOut);
}

const clamp = (value: number, lower: number, upper: number): number => Math.min(Math.max(value, lower), upper);

/**
 * The timing after moving or trimming `origin` by `deltaSeconds`. A move stays between
 * `minimumStartMs` and the latest end (no upper bound unless that is a non-negative number);
 * trims stay inside the source and keep at least the minimum clip.
 */
export function applyTimingEdit(
  mode: TimingEditMode,
  origin: ClipTiming,
  deltaSeconds: number,
  sourceDuration: number,
  latestEndSeconds: number,
  minimumStartMs: number,
): ClipTiming {
  const base = normalizeClipTiming(origin, minimumStartMs);
  const delta = finiteOr(deltaSeconds, 0);
  const length = clipLength(base);
  const startSeconds = base.startMs / 1000;
  if (mode === 'move') {
    const lower = minimumStartMs / 1000;
    const bounded = Number.isFinite(latestEndSeconds) && latestEndSeconds >= 0;
    const upper = bounded ? Math.max(lower, latestEndSeconds - length) : Number.POSITIVE_INFINITY;
    return normalizeClipTiming({ ...base, startMs: clamp(startSeconds + delta, lower, upper) * 1000 }, minimumStartMs);
  }
  if (mode === 'trim-start') {
    // A clip extends left by at most its `sourceIn`. From the timeline's start onwards it stops at 0;
    // a clip already moved into the lead stops at the lead's start instead of jumping to 0.
    const earliestStart = startSeconds >= 0 ? 0 : Math.min(0, minimumStartMs / 1000);
    const upper = length - limits.minimumClipSeconds;
    const lower = -Math.max(0, Math.min(base.sourceIn, startSeconds - earliestStart));
    const shift = Math.min(upper, Math.max(lower, delta));
    return normalizeClipTiming(
      { startMs: (startSeconds + shift) * 1000, sourceIn: base.sourceIn + shift, sourceOut: base.sourceOut },
      earliestStart * 1000,
    );
  }
  const lowest = base.sourceIn + limits.minimumClipSeconds;
  const sourceOut = Math.max(lowest, Math.min(Math.max(sourceDuration, lowest), base.sourceOut + delta));
  return normalizeClipTiming({ ...base, sourceOut }, minimumStartMs);
}

/** The lead shown before 0: the composition's, default 2000 ms, kept to 0–2000 ms. */
export function compositionLeadMs(timelineVisualLeadMs: unknown): number {
  return clamp(finiteOr(timelineVisualLeadMs, limits.defaultLeadMs), 0, limits.maxLeadMs);
}

/** A start drawn against the lead of its edit, moved onto the lead shown now. */
export const startOnLead = (startMs: number, leadAtEditMs: number, currentLeadMs: number): number => startMs + leadAtEditMs - currentLeadMs;

/** The start the server is sent, and the lead it will show after a negative start re-bases it. */
export function serverTimingSave(startMs: number, leadAtEditMs: number, serverLeadMs: number): { startMs: number; nextServerLeadMs: number } {
  const serverStart = Math.round(startOnLead(startMs, leadAtEditMs, serverLeadMs));
  return { startMs: serverStart, nextServerLeadMs: serverStart < 0 ? Math.max(0, serverLeadMs + serverStart) : serverLeadMs };
}
