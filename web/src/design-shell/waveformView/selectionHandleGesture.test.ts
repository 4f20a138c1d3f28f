import { describe, expect, it, vi } from 'vitest';
import type { Selection } from '../sound/previewRanges';
import { createHandleGesture, stretchAfterMove, type HandleGestureOptions } from './selectionHandleGesture';

// A waveform 1000 px wide starting at x = 0: one percent is 10 px.
function gesture(more: Partial<HandleGestureOptions> = {}) {
  const calls = { selection: vi.fn(), commitSelection: vi.fn(), stretch: vi.fn(), commitStretch: vi.fn() };
  const handle = createHandleGesture({
    edge: 'end',
    x: 500,
    y: 20,
    selection: { start: 20, end: 50 },
    stretch: { value: 1.5, max: 4 },
    percentAt: (x) => x / 10,
    onSelection: calls.selection,
    onCommitSelection: calls.commitSelection,
    onStretch: calls.stretch,
    onCommitStretch: calls.commitStretch,
    ...more,
  });
  return { handle, calls };
}

describe('stretch after a move', () => {
  it.each<[string, 'start' | 'end', number, number]>([
    ['60 px outward on the end handle', 'end', 60, 2],
    ['60 px outward on the start handle', 'start', -60, 2],
    ['inward lowers it, never below 1', 'end', -600, 1],
    ['never above the maximum', 'end', 6000, 4],
    ['rounded to 2 decimals', 'end', 1, 1.51],
  ])('%s', (_what, edge, dx, expected) => {
    expect(stretchAfterMove(1.5, edge, dx, 4)).toBe(expected);
  });
});

describe('the resize-handle gesture', () => {
  it('held 350 ms then moved 60 px right raises the stretch by 0.5 and commits the last value', () => {
    const { handle, calls } = gesture();
    handle.move(502, 21);
    handle.holdElapsed();
    expect(handle.mode).toBe('stretch');
    handle.move(530, 20);
    handle.move(560, 20);
    handle.release();
    expect(calls.stretch.mock.calls).toEqual([[1.75], [2]]);
    expect(calls.commitStretch.mock.calls).toEqual([[2]]);
    expect(calls.selection).not.toHaveBeenCalled();
  });

  it('moved 5 px within the hold resizes instead, with no stretch', () => {
    const { handle, calls } = gesture();
    handle.move(505, 20);
    handle.holdElapsed();
    expect(handle.mode).toBe('resize');
    handle.move(700, 20);
    handle.release();
    expect(calls.selection.mock.calls.at(-1)).toEqual([{ start: 20, end: 70 }]);
    expect(calls.commitSelection.mock.calls).toEqual([[{ start: 20, end: 70 }]]);
    expect(calls.stretch).not.toHaveBeenCalled();
  });

  it('never stretches when the caller offers none', () => {
    const { handle, calls } = gesture({ stretch: null, edge: 'start' });
    handle.holdElapsed();
    handle.move(100, 20);
    handle.release();
    expect(calls.commitSelection.mock.calls).toEqual([[{ start: 10, end: 50 }]]);
  });

  it('resizes from the pressed selection, keeping the edges apart', () => {
    const { handle, calls } = gesture({ edge: 'start', x: 200 });
    handle.move(900, 20);
    handle.release();
    expect(calls.commitSelection.mock.calls).toEqual([[{ start: 49.99, end: 50 } satisfies Selection]]);
  });

  it.each<[string, boolean]>([
    ['a cancelled resize restores the selection', false],
    ['a cancelled stretch restores the selection and the stretch it began with', true],
  ])('%s', (_what, stretching) => {
    const { handle, calls } = gesture();
    if (stretching) handle.holdElapsed();
    handle.move(620, 20);
    handle.cancel();
    expect(calls.selection.mock.calls.at(-1)).toEqual([{ start: 20, end: 50 }]);
    expect(calls.stretch.mock.calls.at(-1)).toEqual(stretching ? [1.5] : undefined);
    expect(calls.commitSelection).not.toHaveBeenCalled();
    expect(calls.commitStretch).not.toHaveBeenCalled();
  });
});
