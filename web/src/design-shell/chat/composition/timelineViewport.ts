// The timeline's visible span and zoom: how long the viewport is, how wide the scrolled content
// is, where a clip sits, and how zooming keeps the selected clip in view. Times in seconds.
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';

/** The viewport a composition opens with: its duration, the lead before 0 and the tail after it. */
export const baseViewportSeconds = (duration: number, leadSeconds: number): number =>
  Math.max(duration, limits.minimumClipSeconds) + leadSeconds + limits.tailSeconds;

/** What the viewport must show: the displayed clips and the lead. */
export const contentSeconds = (displayDuration: number, leadSeconds: number): number =>
  Math.max(displayDuration, limits.minimumClipSeconds) + leadSeconds;

/** The next viewport: grows past content that outgrew it, shrinks back to content plus the tail, holds during a move drag. */
export function nextViewportSeconds(current: number, content: number, moveDragViewport: number | null): number {
  if (moveDragViewport !== null) return moveDragViewport;
  const wanted = content + limits.tailSeconds;
  return content > current ? wanted : Math.min(current, wanted);
}

/** The latest end a moved clip may reach inside a viewport. */
export const latestEndSeconds = (viewport: number): number => viewport - limits.tailSeconds;

/** Width of the scrolled content in percent of the scroll area. */
export const contentWidthPercent = (zoom: number, viewport: number, baseViewport: number): number =>
  zoom * Math.max(1, baseViewport > 0 ? viewport / baseViewport : 1) * 100;

/** Left edge and width of a clip in percent of the content. */
export function clipBoxPercent(start: number, length: number, leadSeconds: number, viewport: number): { left: number; width: number } {
  return { left: ((start + leadSeconds) / viewport) * 100, width: Math.max(limits.minimumClipWidthPercent, (length / viewport) * 100) };
}

/** The scale row: "00:00.0" where 0 sits, and the viewport after the lead at the end. */
export function scaleMarks(leadSeconds: number, viewport: number): { zeroPercent: number; endLabel: string } {
  return { zeroPercent: (leadSeconds / viewport) * 100, endLabel: `${(viewport - leadSeconds).toFixed(1)}s` };
}

export const formatSeconds = (seconds: number, digits: number): string => `${seconds.toFixed(digits)}s`;

/** One zoom step in or out (or back to the default), kept to 1–4. */
export function steppedZoom(zoom: number, step: 'increase' | 'decrease' | 'reset'): number {
  if (step === 'reset') return limits.zoomDefault;
  const next = zoom + (step === 'increase' ? limits.zoomStep : -limits.zoomStep);
  return Math.min(limits.zoomMax, Math.max(limits.zoomMin, Math.round(next / limits.zoomStep) * limits.zoomStep));
}

/** Where the selected clip's centre sits in the viewport, 0 to 1. */
export const clipCentreRatio = (leadSeconds: number, start: number, length: number, viewport: number): number =>
  (leadSeconds + start + length / 2) / viewport;

/** The scroll offset after a zoom that keeps the noted ratio's point where it was. */
export function anchoredScrollLeft(before: { scrollLeft: number; scrollWidth: number }, ratio: number, after: { scrollWidth: number; clientWidth: number }): number {
  const wanted = before.scrollLeft + ratio * (after.scrollWidth - before.scrollWidth);
  return Math.min(Math.max(0, wanted), Math.max(0, after.scrollWidth - after.clientWidth));
}
