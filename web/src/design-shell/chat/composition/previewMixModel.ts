// Preview mixes: which answers are safe to play, their cache keys, and the ranges they play.
import type { CompositionClip, CompositionPreviewMix } from '../chatTypes';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';
import { compositionText, type CompositionLanguage } from './compositionTexts';

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** A mix may be played when it has a file, a positive length and a finite peak at or below the limit. */
export function isSafePreviewMix(mix: unknown): mix is CompositionPreviewMix {
  if (mix === null || typeof mix !== 'object') return false;
  const { path, durationSeconds, peakDbfs } = mix as Record<string, unknown>;
  return typeof path === 'string' && path !== '' && finite(durationSeconds) && durationSeconds > 0 && finite(peakDbfs) && peakDbfs <= limits.peakLimitDbfs;
}

/** The refusal of a mix louder than the limit: the mix-failed text and its peak. */
export const loudMixMessage = (peakDbfs: number, lang: CompositionLanguage): string => `${compositionText('mixFailed', lang)} (${peakDbfs.toFixed(2)} dBFS)`;

/** The sorted muted ids joined by NUL. */
export const mutedKey = (mutedClipIds: Iterable<string>): string => [...mutedClipIds].sort().join('\0');

export const mixCacheKey = (compositionId: string, headRevisionId: string, mutedClipIds: Iterable<string>): string =>
  [compositionId, headRevisionId, mutedKey(mutedClipIds)].join('\u0001');

/** A solo mix is the same while the clip's sound, its used part and its mix settings are. */
export function soloMixKey(compositionId: string, headRevisionId: string, clip: CompositionClip): string {
  const parts = [clip.id, clip.assetId, clip.path ?? '', clip.sourceIn ?? '', clip.sourceOut ?? '', clip.gainDb ?? '', clip.fadeInMs ?? '', clip.fadeOutMs ?? ''];
  return [compositionId, headRevisionId, ...parts.map(String)].join('\u0001');
}

const clamp = (value: number, lower: number, upper: number): number => Math.min(Math.max(value, lower), upper);

/** Play all starts at the mix's first audible point, else the earliest unmuted clip, else 0. */
export function playAllStart(mix: CompositionPreviewMix, unmutedStarts: readonly number[]): number {
  if (finite(mix.firstAudibleSeconds)) return clamp(mix.firstAudibleSeconds, 0, mix.durationSeconds);
  if (unmutedStarts.length > 0) return clamp(Math.min(...unmutedStarts), 0, mix.durationSeconds);
  return 0;
}

/** A solo preview's range in its mix: from the first audible point (kept inside the clip) to the clip's end. */
export function soloRange(mix: CompositionPreviewMix, layoutStart: number, length: number): { start: number; position: number; end: number } {
  const start = finite(mix.soloStartSeconds) ? mix.soloStartSeconds : layoutStart;
  const end = Math.min(start + length, mix.durationSeconds);
  const position = finite(mix.firstAudibleSeconds) ? clamp(mix.firstAudibleSeconds, start, mix.durationSeconds) : start;
  return { start, position, end };
}

/** How long until a started preview has ended by itself, from the player's answer. */
export function playbackEndDelayMs(answer: { rangeEnd?: number; position?: number; rate?: number }, requested: { end: number; start: number }): number {
  const end = finite(answer.rangeEnd) ? answer.rangeEnd : requested.end;
  const position = finite(answer.position) ? answer.position : requested.start;
  const rate = Math.max(0.5, finite(answer.rate) ? answer.rate : 1);
  return Math.max(50, ((end - position) / rate) * 1000 + 80);
}

/** A failed start: the unavailable-file text when the message says so, else the message. */
export function previewFailureText(message: string, lang: CompositionLanguage): string {
  return /unavailable|not found|404/i.test(message) ? compositionText('previewFailed', lang) : message;
}

/** Undo needs the head after the first revision; redo a revision after the head. */
export function revisionSteps(headRevisionId: string | undefined, revisions: readonly { id: string }[] | undefined): { canUndo: boolean; canRedo: boolean } {
  const list = revisions ?? [];
  const at = headRevisionId === undefined ? -1 : list.findIndex((revision) => revision.id === headRevisionId);
  return { canUndo: at > 0, canRedo: at >= 0 && at < list.length - 1 };
}
