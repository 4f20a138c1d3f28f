import { describe, expect, it } from 'vitest';
import type { ChatComposition, CompositionClip } from '../chatTypes';
import { BoundedCache } from './boundedCache';
import { cycledCandidate, rankedCandidates, replaceClipWithCandidate } from './candidateCycling';
import { applyTimingEdit, clipSourceDuration, compositionLeadMs, normalizeClipTiming, serverTimingSave, type TimingEditMode } from './clipTiming';
import { compositionSummary } from './compositionSummary';
import { editorLayoutMode, layoutCompositionClips, type CompositionLayoutMode } from './layoutCompositionClips';
import {
  isSafePreviewMix,
  loudMixMessage,
  mutedKey,
  playAllStart,
  playbackEndDelayMs,
  previewFailureText,
  revisionSteps,
  soloRange,
} from './previewMixModel';
import {
  anchoredScrollLeft,
  baseViewportSeconds,
  clipBoxPercent,
  contentSeconds,
  contentWidthPercent,
  nextViewportSeconds,
  scaleMarks,
  steppedZoom,
} from './timelineViewport';

const clip = (id: string, extra: Partial<CompositionClip> = {}): CompositionClip => ({ id, assetId: 1, sourceIn: 0, sourceOut: 1, ...extra });

describe('layoutCompositionClips', () => {
  const overlapping = [clip('a', { startMs: 0, sourceOut: 2 }), clip('b', { startMs: 500, sourceOut: 1 }), clip('c', { startMs: 2000, sourceOut: 1 })];
  const sequence = [clip('a', { sourceOut: 1 }), clip('b', { sourceOut: 0.5, gapBeforeMs: 250 }), clip('c', { sourceOut: 1, gapBeforeMs: -400 })];

  it.each<[string, CompositionClip[], CompositionLayoutMode, number[], number[], number]>([
    ['fixed gives each clip a lane', overlapping, 'fixed', [0, 0.5, 2], [0, 1, 2], 3],
    ['single puts all in one', overlapping, 'single', [0, 0.5, 2], [0, 0, 0], 3],
    ['auto reuses the lane that became free earliest', overlapping, 'auto', [0, 0.5, 2], [0, 1, 1], 3],
    ['clips without a start follow on with their gap; negative gaps count as 0', sequence, 'auto', [0, 1.25, 1.75], [0, 0, 0], 2.75],
    ['a clip without a start follows the latest end of started clips', [clip('a', { startMs: 1000, sourceOut: 2 }), clip('b', { startMs: 0 }), clip('c')], 'auto', [1, 0, 3], [0, 0, 0], 4],
    ['a clip shorter than the minimum still lasts 0.01 s', [clip('a', { sourceIn: 1, sourceOut: 1 }), clip('b')], 'single', [0, 0.01], [0, 0], 1.01],
  ])('%s', (_name, clips, mode, starts, lanes, duration) => {
    const layout = layoutCompositionClips(clips, mode);
    expect(layout.clips.map((entry) => entry.start)).toEqual(starts.map((start) => expect.closeTo(start, 9)));
    expect(layout.clips.map((entry) => entry.lane)).toEqual(lanes);
    expect(layout.laneCount).toBe(Math.max(...lanes) + 1);
    expect(layout.duration).toBeCloseTo(duration, 9);
  });

  it('auto breaks start ties by order, then position, and picks the lane free earliest', () => {
    const clips = [clip('x', { startMs: 0, order: 2 }), clip('y', { startMs: 0, order: 1 }), clip('z', { startMs: 0, sourceOut: 3 }), clip('late', { startMs: 3000 })];
    const layout = layoutCompositionClips(clips, 'auto');
    expect(layout.clips.map((entry) => entry.lane)).toEqual([1, 0, 2, 0]);
  });

  it('an empty composition has one lane and no duration', () => {
    expect(layoutCompositionClips([], 'fixed')).toEqual({ clips: [], laneCount: 1, duration: 0 });
  });

  it.each<[string, Pick<ChatComposition, 'clips' | 'layoutMode'>, CompositionLayoutMode]>([
    ['overlap is layered', { clips: [clip('a')], layoutMode: 'overlap' }, 'fixed'],
    ['a designed layer is layered', { clips: [clip('a', { designLayer: { kind: 'body' } })], layoutMode: 'sequence' }, 'fixed'],
    ['overlapping clips without a layout are layered', { clips: overlapping }, 'fixed'],
    ['overlapping clips of a stated sequence stay in one lane', { clips: overlapping, layoutMode: 'sequence' }, 'single'],
    ['a plain sequence is one lane', { clips: sequence }, 'single'],
  ])('editor layout: %s', (_name, composition, mode) => {
    expect(editorLayoutMode(composition)).toBe(mode);
  });
});

describe('compositionSummary', () => {
  const three = [clip('a'), clip('b'), clip('c')];
  it.each<[string, Pick<ChatComposition, 'clips' | 'layoutMode' | 'soundRequest'>, number, 'en' | 'zh', string]>([
    ['requested layers above the clip count', { clips: three, layoutMode: 'overlap', soundRequest: { requestedLayerCount: 4 } }, 1, 'en', '3/4 sound layers are composed. Use the arrow buttons to replace a layer.'],
    ['requested layers not above it', { clips: three, layoutMode: 'overlap', soundRequest: { requestedLayerCount: 3 } }, 3, 'en', '3 sound layers are composed. Use the arrow buttons to replace a layer.'],
    ['several lanes read as layers', { clips: three }, 2, 'zh', '3 层声音已完成合成，可使用左右按钮替换每一层。'],
    ['one lane reads as a sequence', { clips: three, layoutMode: 'sequence' }, 1, 'en', '3 sounds are arranged in sequence. Use the arrow buttons to replace a sound.'],
    ['candidate search', { clips: three, soundRequest: { intent: 'find_candidates', requestedLayerCount: 9 } }, 3, 'en', 'Sound candidates are ready. Use the arrow buttons to replace the selected sound.'],
    ['no clips', { clips: [], layoutMode: 'overlap' }, 1, 'zh', '已完成检索；暂未找到可用候选，可补充描述后继续查找。'],
  ])('%s', (_name, composition, lanes, lang, text) => {
    expect(compositionSummary(composition, lanes, lang)).toBe(text);
  });
});

describe('viewport and zoom', () => {
  it('opens with duration, lead and tail, and follows the content', () => {
    expect(baseViewportSeconds(3, 2)).toBe(7);
    expect(baseViewportSeconds(0, 0)).toBeCloseTo(2.01, 9);
    expect(contentSeconds(3, 2)).toBe(5);
    expect(contentSeconds(0, 1)).toBeCloseTo(1.01, 9);
  });

  it.each<[string, number, number, number | null, number]>([
    ['content grew past the viewport: content plus tail', 7, 8, null, 10],
    ['content inside the viewport: the viewport stays', 7, 6, null, 7],
    ['content shrank: content plus tail', 7, 3, null, 5],
    ['during a move drag the drag-start viewport holds', 7, 12, 7, 7],
  ])('%s', (_name, current, content, drag, viewport) => {
    expect(nextViewportSeconds(current, content, drag)).toBe(viewport);
  });

  it('places clips, the scale row and the content width', () => {
    expect(clipBoxPercent(1, 2, 2, 10)).toEqual({ left: 30, width: 20 });
    expect(clipBoxPercent(-2, 0.01, 2, 10)).toEqual({ left: 0, width: 0.8 });
    expect(scaleMarks(2, 10)).toEqual({ zeroPercent: 20, endLabel: '8.0s' });
    expect(contentWidthPercent(2, 10, 5)).toBe(400);
    expect(contentWidthPercent(1.5, 4, 5)).toBe(150);
  });

  it.each<[number, 'increase' | 'decrease' | 'reset', number]>([
    [1, 'increase', 1.25],
    [3.75, 'increase', 4],
    [4, 'increase', 4],
    [1.25, 'decrease', 1],
    [1, 'decrease', 1],
    [3.5, 'reset', 1],
  ])('zoom %d %s → %d', (zoom, step, next) => {
    expect(steppedZoom(zoom, step)).toBe(next);
  });

  it.each<[string, number, number, number, number, number]>([
    ['keeps the point under the same ratio', 100, 0.5, 1000, 2000, 600],
    ['never scrolls before the start', 0, 0.1, 2000, 1000, 0],
    ['never scrolls past the end', 900, 1, 1000, 2000, 1600],
  ])('anchored scroll %s', (_name, scrollLeft, ratio, oldWidth, newWidth, expected) => {
    expect(anchoredScrollLeft({ scrollLeft, scrollWidth: oldWidth }, ratio, { scrollWidth: newWidth, clientWidth: 400 })).toBe(expected);
  });
});

describe('timing edits', () => {
  const origin = { startMs: 1000, sourceIn: 0.5, sourceOut: 1.5 };
  it.each<[string, TimingEditMode, number, number, number, number, { startMs: number; sourceIn: number; sourceOut: number }]>([
    ['a move shifts the start only', 'move', 0.25, 3, 10, -2000, { startMs: 1250, sourceIn: 0.5, sourceOut: 1.5 }],
    ['a move left stops at minus the lead', 'move', -5, 3, 10, -2000, { startMs: -2000, sourceIn: 0.5, sourceOut: 1.5 }],
    ['a move right stops where the clip meets the latest end', 'move', 20, 3, 4, -2000, { startMs: 3000, sourceIn: 0.5, sourceOut: 1.5 }],
    ['no latest end: no upper bound', 'move', 20, 3, Number.NaN, -2000, { startMs: 21000, sourceIn: 0.5, sourceOut: 1.5 }],
    ['a negative latest end: no upper bound', 'move', 20, 3, -1, -2000, { startMs: 21000, sourceIn: 0.5, sourceOut: 1.5 }],
    ['trim start moves start and source in together', 'trim-start', 0.2, 3, 10, -2000, { startMs: 1200, sourceIn: 0.7, sourceOut: 1.5 }],
    ['trim start stops at the source start', 'trim-start', -3, 3, 10, -2000, { startMs: 500, sourceIn: 0, sourceOut: 1.5 }],
    ['trim start keeps 0.01 s', 'trim-start', 5, 3, 10, -2000, { startMs: 1990, sourceIn: 1.49, sourceOut: 1.5 }],
    ['trim end stops at the source duration', 'trim-end', 5, 3, 10, -2000, { startMs: 1000, sourceIn: 0.5, sourceOut: 3 }],
    ['trim end keeps 0.01 s', 'trim-end', -5, 3, 10, -2000, { startMs: 1000, sourceIn: 0.5, sourceOut: 0.51 }],
    ['a non-finite delta changes nothing', 'trim-end', Number.POSITIVE_INFINITY, 3, 10, -2000, { startMs: 1000, sourceIn: 0.5, sourceOut: 1.5 }],
  ])('%s', (_name, mode, delta, sourceDuration, latestEnd, minimumStart, expected) => {
    expect(applyTimingEdit(mode, origin, delta, sourceDuration, latestEnd, minimumStart)).toEqual(expected);
  });

  it('trim start stops at the timeline start when the source has more before it', () => {
    expect(applyTimingEdit('trim-start', { startMs: 300, sourceIn: 2, sourceOut: 3 }, -1, 5, 10, -2000)).toEqual({ startMs: 0, sourceIn: 1.7, sourceOut: 3 });
  });

  // A clip moved into the lead (negative start) whose move is still saving.
  it.each<[string, number, { startMs: number; sourceIn: number; sourceOut: number }, { startMs: number; sourceIn: number; sourceOut: number }]>([
    ['extends left by 0.05 s', -0.05, { startMs: -500, sourceIn: 0.5, sourceOut: 1.5 }, { startMs: -550, sourceIn: 0.45, sourceOut: 1.5 }],
    ['shortens without jumping to 0', 0.2, { startMs: -500, sourceIn: 0.5, sourceOut: 1.5 }, { startMs: -300, sourceIn: 0.7, sourceOut: 1.5 }],
    ['stops at the source start', -1, { startMs: -500, sourceIn: 0.3, sourceOut: 1.5 }, { startMs: -800, sourceIn: 0, sourceOut: 1.5 }],
    ['stops at the start of the lead', -1, { startMs: -1800, sourceIn: 0.5, sourceOut: 1.5 }, { startMs: -2000, sourceIn: 0.3, sourceOut: 1.5 }],
    ['with nothing before it in the source stays put', -0.05, { startMs: -500, sourceIn: 0, sourceOut: 1.5 }, { startMs: -500, sourceIn: 0, sourceOut: 1.5 }],
  ])('trim start of a clip in the lead %s', (_name, delta, start, expected) => {
    expect(applyTimingEdit('trim-start', start, delta, 5, 10, -2000)).toEqual(expected);
  });

  it.each<[string, Parameters<typeof normalizeClipTiming>, ReturnType<typeof normalizeClipTiming>]>([
    ['rounds the start and six decimals', [{ startMs: 12.6, sourceIn: 0.1234567, sourceOut: 1.0000004 }], { startMs: 13, sourceIn: 0.123457, sourceOut: 1 }],
    ['raises the start to the minimum', [{ startMs: -900, sourceIn: -1, sourceOut: 2 }, -500], { startMs: -500, sourceIn: 0, sourceOut: 2 }],
    ['minimum 0 unless stated', [{ startMs: -900, sourceIn: 0, sourceOut: 2 }], { startMs: 0, sourceIn: 0, sourceOut: 2 }],
  ])('normalise: %s', (_name, args, expected) => {
    expect(normalizeClipTiming(...args)).toEqual(expected);
  });

  it.each<[string, CompositionClip, number]>([
    ['a fitted render', clip('a', { sourceOut: 1, temporalPlan: { durationMs: 2500 }, candidates: [{ assetId: 1, duration: 9 }] }), 2.5],
    ['the placed candidate', clip('a', { sourceOut: 1, candidates: [{ assetId: 2, duration: 9 }, { assetId: 1, duration: 4 }] }), 4],
    ['never below the used end', clip('a', { sourceOut: 6, candidates: [{ assetId: 1, duration: 4 }] }), 6],
    ['nothing known: the used end', clip('a', { sourceOut: 1.5 }), 1.5],
  ])('source duration: %s', (_name, entry, seconds) => {
    expect(clipSourceDuration(entry)).toBe(seconds);
  });

  it.each<[string, unknown, number]>([
    ['absent: 2000', undefined, 2000],
    ['kept to 2000', 5000, 2000],
    ['kept to 0', -10, 0],
    ['as given', 750, 750],
  ])('lead %s', (_name, given, lead) => {
    expect(compositionLeadMs(given)).toBe(lead);
  });

  it.each<[string, number, number, number, { startMs: number; nextServerLeadMs: number }]>([
    ['a start after 0 keeps the lead', 1200, 2000, 2000, { startMs: 1200, nextServerLeadMs: 2000 }],
    ['a start in the lead is sent negative and lowers the lead', -500, 2000, 2000, { startMs: -500, nextServerLeadMs: 1500 }],
    ['an edit drawn on an older lead is moved onto the server lead', 300, 2000, 1500, { startMs: 800, nextServerLeadMs: 1500 }],
  ])('server save: %s', (_name, start, leadAtEdit, serverLead, expected) => {
    expect(serverTimingSave(start, leadAtEdit, serverLead)).toEqual(expected);
  });
});

describe('candidate cycling', () => {
  const withCandidates = clip('a', {
    assetId: 7,
    candidates: [
      { assetId: 9, rank: 3, name: 'three', duration: 3 },
      { assetId: 7, rank: 1, name: 'one', duration: 1 },
      { assetId: 8, rank: 2, name: 'two', duration: 2 },
      { assetId: 9, rank: 0, name: 'duplicate' },
    ],
  });
  const ranked = rankedCandidates(withCandidates);

  it('drops duplicate assets (first kept) and sorts by rank', () => {
    expect(ranked.map((candidate) => candidate.name)).toEqual(['one', 'two', 'three']);
  });

  it.each<[string, number, 1 | -1, number | null]>([
    ['next follows the placed asset', 7, 1, 8],
    ['next from the last wraps to the first', 9, 1, 7],
    ['previous from the first wraps to the last', 7, -1, 9],
    ['next of an asset not among them is the first', 42, 1, 7],
    ['previous of an asset not among them is the last', 42, -1, 9],
  ])('%s', (_name, placed, direction, expected) => {
    expect(cycledCandidate(ranked, placed, direction)?.assetId ?? null).toBe(expected);
  });

  it('needs two candidates', () => {
    expect(cycledCandidate(ranked.slice(0, 1), 7, 1)).toBeNull();
  });

  it('replaces the clip with the candidate from its start and names the operation', () => {
    const others = clip('b', { sourceIn: 0.3 });
    const { clips, operation } = replaceClipWithCandidate([{ ...withCandidates, sourceIn: 0.4, sourceOut: 0.9, path: '/old.wav' }, others], 'a', { assetId: 8, name: 'two', path: '/two.wav', duration: 2, rank: 2 });
    expect(clips[0]).toMatchObject({ id: 'a', assetId: 8, name: 'two', path: '/two.wav', sourceIn: 0, sourceOut: 2 });
    expect(clips[1]).toBe(others);
    expect(operation).toEqual({ type: 'replace_clip', clipId: 'a', assetId: 8 });
  });
});

describe('preview mixes', () => {
  it.each<[string, unknown, boolean]>([
    ['a mix at the limit', { path: '/m.wav', durationSeconds: 2, peakDbfs: -1 }, true],
    ['a mix louder than -1 dBFS', { path: '/m.wav', durationSeconds: 2, peakDbfs: -0.5 }, false],
    ['no path', { path: '', durationSeconds: 2, peakDbfs: -3 }, false],
    ['no length', { path: '/m.wav', durationSeconds: 0, peakDbfs: -3 }, false],
    ['an infinite length', { path: '/m.wav', durationSeconds: Number.POSITIVE_INFINITY, peakDbfs: -3 }, false],
    ['no peak', { path: '/m.wav', durationSeconds: 2 }, false],
    ['not a record', null, false],
  ])('%s is safe: %s', (_name, mix, safe) => {
    expect(isSafePreviewMix(mix)).toBe(safe);
  });

  it('words a loud mix with its peak', () => {
    expect(loudMixMessage(-0.5, 'en')).toBe('Could not build a safe mix. Please try again. (-0.50 dBFS)');
  });

  it('keys muted sets in sorted order with NUL between ids', () => {
    expect(mutedKey(new Set(['b', 'a']))).toBe('a\0b');
    expect(mutedKey([])).toBe('');
  });

  it.each<[string, { firstAudibleSeconds?: number }, number[], number]>([
    ['the first audible point', { firstAudibleSeconds: 0.7 }, [0.2], 0.7],
    ['the first audible point kept inside the mix', { firstAudibleSeconds: 9 }, [0.2], 4],
    ['else the earliest unmuted clip', {}, [1.5, 0.5], 0.5],
    ['else 0', {}, [], 0],
  ])('play all starts at %s', (_name, extra, starts, start) => {
    expect(playAllStart({ path: '/m.wav', durationSeconds: 4, peakDbfs: -3, ...extra }, starts)).toBe(start);
  });

  it.each<[string, { soloStartSeconds?: number; firstAudibleSeconds?: number }, { start: number; position: number; end: number }]>([
    ['the answer places the clip', { soloStartSeconds: 1, firstAudibleSeconds: 1.2 }, { start: 1, position: 1.2, end: 2.5 }],
    ['a first audible point before the clip is raised to it', { soloStartSeconds: 1, firstAudibleSeconds: 0.2 }, { start: 1, position: 1, end: 2.5 }],
    ['else the layout start; the end is kept inside the mix', {}, { start: 2, position: 2, end: 3 }],
  ])('solo range: %s', (_name, extra, range) => {
    expect(soloRange({ path: '/m.wav', durationSeconds: 3, peakDbfs: -3, ...extra }, 2, 1.5)).toEqual(range);
  });

  it.each<[string, { rangeEnd?: number; position?: number; rate?: number }, number]>([
    ['from the answer', { rangeEnd: 3, position: 1, rate: 2 }, 1080],
    ['a slow rate counts as 0.5', { rangeEnd: 2, position: 1, rate: 0.1 }, 2080],
    ['missing values from the request', {}, 1580],
    ['never below 50 ms', { rangeEnd: 1, position: 5 }, 50],
  ])('ends by itself: %s', (_name, answer, ms) => {
    expect(playbackEndDelayMs(answer, { start: 0.5, end: 2 })).toBe(ms);
  });

  it.each<[string, string]>([
    ['Sound file unavailable', 'This audio file is unavailable. Refine the sound to find it again.'],
    ['HTTP 404', 'This audio file is unavailable. Refine the sound to find it again.'],
    ['Asset NOT FOUND', 'This audio file is unavailable. Refine the sound to find it again.'],
    ['Device busy', 'Device busy'],
  ])('preview failure "%s"', (message, text) => {
    expect(previewFailureText(message, 'en')).toBe(text);
  });

  it.each<[string, string | undefined, { id: string }[], boolean, boolean]>([
    ['head in the middle', 'r2', [{ id: 'r1' }, { id: 'r2' }, { id: 'r3' }], true, true],
    ['head first', 'r1', [{ id: 'r1' }, { id: 'r2' }], false, true],
    ['head last', 'r2', [{ id: 'r1' }, { id: 'r2' }], true, false],
    ['head unknown', 'rx', [{ id: 'r1' }, { id: 'r2' }], false, false],
  ])('revision steps: %s', (_name, head, revisions, canUndo, canRedo) => {
    expect(revisionSteps(head, revisions)).toEqual({ canUndo, canRedo });
  });

  it('keeps at most its capacity, dropping the oldest first', () => {
    const cache = new BoundedCache<number>(2);
    cache.set('a', 1);
    cache.set('b', 2);
    cache.set('a', 3);
    cache.set('c', 4);
    expect([cache.get('a'), cache.get('b'), cache.get('c'), cache.size]).toEqual([3, undefined, 4, 2]);
  });
});
