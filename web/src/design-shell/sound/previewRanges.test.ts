import { describe, expect, it } from 'vitest';
import {
  exceedsSelectionDragThreshold,
  isPercentInSelection,
  isPreviewTarget,
  isSameTarget,
  isValidTimeRange,
  percentOfDuration,
  previewCuePosition,
  previewPlayRange,
  previewStartFromCue,
  previewStartFromPosition,
  resizeSelection,
  selectionFromPercents,
  selectionToSeconds,
  type Selection,
} from './previewRanges';

const sel = (start: number, end: number): Selection => ({ start, end });

describe('selections', () => {
  it('builds, tests and resizes selections in percent', () => {
    expect([selectionFromPercents(80, -5), selectionFromPercents(-3, -1), selectionFromPercents(Number.NaN, 4)]).toEqual([sel(0, 80), null, null]);
    expect([isValidTimeRange(sel(10, 20)), isValidTimeRange(sel(20, 20)), isValidTimeRange(sel(Number.NaN, 20)), isValidTimeRange(null)]).toEqual([true, false, false, false]);
    expect([isPercentInSelection(sel(10, 20), 20), isPercentInSelection(sel(10, 20), 21), isPercentInSelection(sel(20, 10), 15)]).toEqual([true, false, false]);
    expect(resizeSelection(sel(10, 20), 'end', 5)).toEqual(sel(10, 10.01));
    expect(resizeSelection(sel(10, 20), 'start', 15)).toEqual(sel(15, 20));
    expect(resizeSelection(sel(10, 10.005), 'start', 50)).toEqual(sel(10, 10.005));
    expect(resizeSelection(sel(10, 20), 'start', -7)).toEqual(sel(0, 20));
    expect(resizeSelection(sel(20, 10), 'start', 5)).toEqual(sel(20, 10));
    expect([exceedsSelectionDragThreshold(10, 13), exceedsSelectionDragThreshold(10, 6), exceedsSelectionDragThreshold(10, Number.NaN)]).toEqual([false, true, false]);
    expect([percentOfDuration(150, 100, 200), percentOfDuration(400, 100, 200), percentOfDuration(5, 0, 0)]).toEqual([25, 100, 0]);
    expect([selectionToSeconds(sel(25, 50), 8), selectionToSeconds(sel(-10, 150), 8), selectionToSeconds(sel(50, 50), 8)]).toEqual([
      { startSeconds: 2, endSeconds: 4 },
      { startSeconds: 0, endSeconds: 8 },
      null,
    ]);
    expect([isPreviewTarget(3, 3, '/a.wav'), isPreviewTarget(3, 3, ''), isSameTarget(null, null), isSameTarget(4, 4)]).toEqual([true, false, false, true]);
  });
});

describe('play ranges', () => {
  const d = 10;
  const half = sel(20, 60); // 2 s to 6 s
  it.each<[string, () => unknown, unknown]>([
    ['whole sound without a selection', () => previewPlayRange(d, null), { start: 0, end: 10 }],
    ['the selection', () => previewPlayRange(d, half), { start: 2, end: 6 }],
    ['no usable duration', () => previewPlayRange(Number.NaN, null), { start: 0, end: 0 }],
    ['cue inside the selection', () => previewStartFromCue(d, half, 3), { start: 3, rangeStart: 2, end: 6 }],
    ['cue before the selection', () => previewStartFromCue(d, half, 1), { start: 2, rangeStart: 2, end: 6 }],
    ['cue at the selection end starts over', () => previewStartFromCue(d, half, 5.9995), { start: 2, rangeStart: 2, end: 6 }],
    ['cue without a selection loops from the cue', () => previewStartFromCue(d, null, 4), { start: 4, rangeStart: 4, end: 10 }],
    ['cue at the end of the sound starts over', () => previewStartFromCue(d, null, 10), { start: 0, rangeStart: 0, end: 10 }],
    ['cue that is no number', () => previewStartFromCue(d, null, Number.NaN), { start: 0, rangeStart: 0, end: 10 }],
    ['position after the selection is kept at its end', () => previewStartFromPosition(d, half, 8), { start: 6, rangeStart: 2, end: 6 }],
    ['position at the end of the sound stays there', () => previewStartFromPosition(d, null, 10), { start: 10, rangeStart: 10, end: 10 }],
    ['cue rests at the selection start', () => previewCuePosition(d, half, 5), 2],
    ['cue kept inside the sound', () => previewCuePosition(d, null, 12), 10],
    ['cue without a duration', () => previewCuePosition(0, null, 3), 3],
  ])('%s', (_name, compute, expected) => expect(compute()).toEqual(expected));
});
