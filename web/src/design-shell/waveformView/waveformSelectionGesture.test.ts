import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Selection } from '../sound/previewRanges';
import { beginWaveformSelection } from './waveformSelectionGesture';

// A wave element 200 px wide at x = 100: one percent is 2 px.
const wave = document.createElement('div');
wave.getBoundingClientRect = () => ({ left: 100, width: 200, top: 0, height: 50, right: 300, bottom: 50, x: 100, y: 0, toJSON: () => null });

function pointer(type: string, x: number): Event {
  const event = new MouseEvent(type, { clientX: x });
  Object.defineProperty(event, 'pointerId', { value: 1 });
  return event;
}

function start(x: number, current: Selection | null) {
  const handlers = { setSelection: vi.fn(), commitSelection: vi.fn(), movePlayhead: vi.fn() };
  const armed = beginWaveformSelection({ button: 0, isPrimary: true, pointerId: 1, clientX: x, currentTarget: wave }, current, handlers);
  return { handlers, armed };
}

afterEach(() => window.dispatchEvent(pointer('pointercancel', 0)));

describe('selecting on the waveform', () => {
  it('a drag selects from the press, the playhead following silently, then starts the audio at the selection', () => {
    const { handlers } = start(140, null);
    window.dispatchEvent(pointer('pointermove', 142));
    expect(handlers.setSelection.mock.calls).toEqual([[null]]);
    window.dispatchEvent(pointer('pointermove', 200));
    window.dispatchEvent(pointer('pointerup', 120));
    expect(handlers.setSelection.mock.calls.slice(1)).toEqual([[{ start: 20, end: 50 }], [{ start: 10, end: 20 }]]);
    expect(handlers.commitSelection.mock.calls).toEqual([[{ start: 10, end: 20 }]]);
    expect(handlers.movePlayhead.mock.calls).toEqual([
      [20, false],
      [50, false],
      [10, true],
    ]);
  });

  it('a click inside the selection keeps it and moves the playhead with the audio', () => {
    const { handlers } = start(160, { start: 20, end: 40 });
    window.dispatchEvent(pointer('pointerup', 161));
    expect(handlers.setSelection).not.toHaveBeenCalled();
    expect(handlers.commitSelection).not.toHaveBeenCalled();
    expect(handlers.movePlayhead.mock.calls).toEqual([
      [30, false],
      [30.5, true],
    ]);
  });

  it('a click outside clears the selection and commits the cleared selection', () => {
    const { handlers } = start(280, { start: 20, end: 40 });
    window.dispatchEvent(pointer('pointerup', 281));
    expect(handlers.setSelection.mock.calls).toEqual([[null]]);
    expect(handlers.commitSelection.mock.calls).toEqual([[null]]);
    expect(handlers.movePlayhead.mock.calls.at(-1)).toEqual([90.5, true]);
  });

  it('a cancelled pointer restores the selection of the press', () => {
    const { handlers } = start(280, { start: 20, end: 40 });
    window.dispatchEvent(pointer('pointermove', 250));
    window.dispatchEvent(pointer('pointercancel', 250));
    expect(handlers.setSelection.mock.calls.at(-1)).toEqual([{ start: 20, end: 40 }]);
    expect(handlers.commitSelection).not.toHaveBeenCalled();
  });

  it('ignores presses of other buttons', () => {
    const handlers = { setSelection: vi.fn(), commitSelection: vi.fn(), movePlayhead: vi.fn() };
    expect(beginWaveformSelection({ button: 2, isPrimary: true, pointerId: 1, clientX: 150, currentTarget: wave }, null, handlers)).toBe(false);
    expect(handlers.movePlayhead).not.toHaveBeenCalled();
  });
});
