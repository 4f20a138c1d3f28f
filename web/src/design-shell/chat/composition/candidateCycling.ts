// Switching a clip to its previous or next candidate sound.
import type { ClipCandidate, CompositionClip, CompositionOperation } from '../chatTypes';

/** The clip's candidates, one per asset (the first kept), best rank first. */
export function rankedCandidates(clip: Pick<CompositionClip, 'candidates'>): ClipCandidate[] {
  const seen = new Set<number>();
  const unique = (clip.candidates ?? []).filter((candidate) => {
    if (seen.has(candidate.assetId)) return false;
    seen.add(candidate.assetId);
    return true;
  });
  const rank = (candidate: ClipCandidate) => (typeof candidate.rank === 'number' && Number.isFinite(candidate.rank) ? candidate.rank : Number.POSITIVE_INFINITY);
  return unique.map((candidate, index) => ({ candidate, index })).sort((a, b) => rank(a.candidate) - rank(b.candidate) || a.index - b.index).map((entry) => entry.candidate);
}

/** The candidate after (1) or before (-1) the placed asset, wrapping round; none with fewer than two. */
export function cycledCandidate(candidates: readonly ClipCandidate[], placedAssetId: number, direction: 1 | -1): ClipCandidate | null {
  if (candidates.length < 2) return null;
  const at = candidates.findIndex((candidate) => candidate.assetId === placedAssetId);
  if (at < 0) return (direction === 1 ? candidates[0] : candidates[candidates.length - 1]) ?? null;
  return candidates[(at + direction + candidates.length) % candidates.length] ?? null;
}

/** The clip list with the clip replaced by the candidate, and the edit's operation. */
export function replaceClipWithCandidate(
  clips: readonly CompositionClip[],
  clipId: string,
  candidate: ClipCandidate,
): { clips: CompositionClip[]; operation: CompositionOperation } {
  const next = clips.map((clip) => {
    if (clip.id !== clipId) return clip;
    const replaced: CompositionClip = { ...clip, assetId: candidate.assetId, sourceIn: 0, sourceOut: candidate.duration ?? 0 };
    if (candidate.name !== undefined) replaced.name = candidate.name;
    if (candidate.path !== undefined) replaced.path = candidate.path;
    return replaced;
  });
  return { clips: next, operation: { type: 'replace_clip', clipId, assetId: candidate.assetId } };
}
