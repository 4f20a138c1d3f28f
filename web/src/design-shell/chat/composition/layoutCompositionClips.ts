// Places a composition's clips on the timeline and into lanes.
import type { ChatComposition, CompositionClip } from '../chatTypes';
import { clipLength } from './clipTiming';

export type CompositionLayoutMode = 'fixed' | 'single' | 'auto';

export interface LaidOutClip {
  clip: CompositionClip;
  /** Position in the composition's clip list. */
  index: number;
  /** Seconds on the timeline. */
  start: number;
  length: number;
  end: number;
  lane: number;
}

export interface CompositionLayout {
  /** In clip order. */
  clips: LaidOutClip[];
  laneCount: number;
  /** The largest clip end, seconds. */
  duration: number;
}

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function placeOnTimeline(clips: readonly CompositionClip[]): Omit<LaidOutClip, 'lane'>[] {
  let runningEnd = 0;
  return clips.map((clip, index) => {
    const length = clipLength({ sourceIn: finite(clip.sourceIn) ? clip.sourceIn : 0, sourceOut: finite(clip.sourceOut) ? clip.sourceOut : 0 });
    const hasStart = finite(clip.startMs);
    const gap = finite(clip.gapBeforeMs) ? Math.max(0, clip.gapBeforeMs) : 0;
    const start = hasStart ? (clip.startMs as number) / 1000 : runningEnd + gap / 1000;
    const end = start + length;
    runningEnd = hasStart ? Math.max(runningEnd, end) : end;
    return { clip, index, start, length, end };
  });
}

function autoLanes(placed: readonly Omit<LaidOutClip, 'lane'>[]): number[] {
  const order = [...placed].sort((a, b) => {
    if (a.start !== b.start) return a.start - b.start;
    const orderA = finite(a.clip.order) ? a.clip.order : Number.POSITIVE_INFINITY;
    const orderB = finite(b.clip.order) ? b.clip.order : Number.POSITIVE_INFINITY;
    if (orderA !== orderB) return orderA < orderB ? -1 : 1;
    return a.index - b.index;
  });
  const laneEnds: number[] = [];
  const lanes = new Array<number>(placed.length).fill(0);
  for (const entry of order) {
    let chosen = -1;
    laneEnds.forEach((laneEnd, lane) => {
      const free = laneEnd <= entry.start + Number.EPSILON;
      if (free && (chosen < 0 || laneEnd < (laneEnds[chosen] ?? 0))) chosen = lane;
    });
    if (chosen < 0) {
      chosen = laneEnds.length;
      laneEnds.push(entry.end);
    } else {
      laneEnds[chosen] = entry.end;
    }
    lanes[entry.index] = chosen;
  }
  return lanes;
}

/** Places the clips in their order and gives each a lane by the mode. */
export function layoutCompositionClips(clips: readonly CompositionClip[], mode: CompositionLayoutMode): CompositionLayout {
  const placed = placeOnTimeline(clips);
  const lanes = mode === 'fixed' ? placed.map((entry) => entry.index) : mode === 'single' ? placed.map(() => 0) : autoLanes(placed);
  const laidOut = placed.map((entry, i) => ({ ...entry, lane: lanes[i] ?? 0 }));
  const laneCount = Math.max(1, ...laidOut.map((entry) => entry.lane + 1));
  const duration = laidOut.reduce((largest, entry) => Math.max(largest, entry.end), 0);
  return { clips: laidOut, laneCount, duration };
}

/** "fixed" for layered compositions (overlap, designed layers, or overlapping clips without a stated layout), else "single". */
export function editorLayoutMode(composition: Pick<ChatComposition, 'clips' | 'layoutMode'>): CompositionLayoutMode {
  if (composition.layoutMode === 'overlap') return 'fixed';
  if (composition.clips.some((clip) => clip.designLayer !== undefined && clip.designLayer !== null)) return 'fixed';
  if (composition.layoutMode === undefined && layoutCompositionClips(composition.clips, 'auto').laneCount > 1) return 'fixed';
  return 'single';
}
