// The one-line summary above the timeline.
import type { ChatComposition } from '../chatTypes';
import { compositionText, type CompositionLanguage } from './compositionTexts';

export function compositionSummary(
  composition: Pick<ChatComposition, 'clips' | 'layoutMode' | 'soundRequest'>,
  laneCount: number,
  lang: CompositionLanguage,
): string {
  if (composition.clips.length === 0) return compositionText('emptySummary', lang);
  if (composition.soundRequest?.intent === 'find_candidates') return compositionText('candidateSummary', lang);
  const count = composition.clips.length;
  const requested = composition.soundRequest?.requestedLayerCount;
  const counted = typeof requested === 'number' && Number.isFinite(requested) && requested > count ? `${count}/${requested}` : String(count);
  const layered = composition.layoutMode === 'overlap' || laneCount > 1;
  return `${counted} ${compositionText(layered ? 'layeredSummary' : 'sequenceSummary', lang)}`;
}
