// Reading compositions from payloads and keeping a chat's list of them.
import { summarizeCandidateRoles } from './candidateRoles';
import type { ChatComposition } from './chatTypes';
import { firstPositive, firstText, isRecord, normalized } from './jsonReaders';

/** The payload's `composition` (or the payload) when it has a text id and a clip list. */
export function parseComposition(payload: unknown): ChatComposition | null {
  if (!isRecord(payload)) return null;
  const candidate = isRecord(payload.composition) ? payload.composition : payload;
  return typeof candidate.id === 'string' && Array.isArray(candidate.clips) ? (candidate as ChatComposition) : null;
}

export const isVideoComposition = (composition: ChatComposition): boolean => composition.videoSound !== undefined && composition.videoSound !== null;

/** Video compositions are dropped (and never added); another replaces its id's entry in place or is appended. */
export function upsertComposition(list: readonly ChatComposition[], composition: ChatComposition): ChatComposition[] {
  const kept = list.filter((entry) => !isVideoComposition(entry));
  if (isVideoComposition(composition)) return kept;
  const index = kept.findIndex((entry) => entry.id === composition.id);
  if (index < 0) return [...kept, composition];
  kept[index] = composition;
  return kept;
}

export const mergeCompositions = (list: readonly ChatComposition[]): ChatComposition[] =>
  list.reduce<ChatComposition[]>((merged, composition) => upsertComposition(merged, composition), []);

export const compositionTurnId = (composition: ChatComposition): string => firstText(composition.turnId, composition.turn_id);

export const compositionSourceMessageId = (composition: ChatComposition): number | null =>
  firstPositive(composition.sourceMessageId, composition.source_message_id);

const deadStatuses = new Set(['failed', 'error', 'cancelled', 'canceled']);

/** Shown: not a video composition, not dead, and with clips or at least one declared role. */
export function isShownComposition(composition: ChatComposition): boolean {
  if (isVideoComposition(composition) || deadStatuses.has(normalized(composition.status))) return false;
  if (!Array.isArray(composition.clips)) return false;
  if (composition.clips.length > 0) return true;
  const roles = summarizeCandidateRoles(composition);
  return roles.hasMetadata && roles.totalRoles > 0;
}
