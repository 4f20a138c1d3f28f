import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../desktopShell/LanguageProvider';
import { SelectionTransferControl, selectionTransferHint } from './SelectionTransferControl';
import { WaveformSlider } from './WaveformSlider';
import { WaveformTimeRuler } from './WaveformTimeRuler';
import { WaveSelection, type SelectionTransfer } from './WaveSelection';

// jsdom has no pointer events: a mouse event with the pointer fields stands in.
type PointerInit = MouseEventInit & { isPrimary?: boolean; pointerId?: number; pointerType?: string };
class TestPointerEvent extends MouseEvent {
  readonly isPrimary: boolean;
  readonly pointerId: number;
  readonly pointerType: string;
  constructor(type: string, init: PointerInit = {}) {
    super(type, init);
    this.isPrimary = init.isPrimary ?? true;
    this.pointerId = init.pointerId ?? 1;
    this.pointerType = init.pointerType ?? 'mouse';
  }
}
beforeAll(() => vi.stubGlobal('PointerEvent', TestPointerEvent));
afterAll(() => vi.unstubAllGlobals());

const pointer = (type: string, x: number, y = 0): Event => new TestPointerEvent(type, { clientX: x, clientY: y, bubbles: true });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('time ruler', () => {
  it('places a labelled tick per step with its edge class', () => {
    const { container } = render(<WaveformTimeRuler durationSeconds={9} />);
    const ticks = [...container.querySelectorAll<HTMLElement>('.wave-time-tick')];
    expect(ticks.map((tick) => [tick.className, tick.style.left, tick.textContent])).toEqual([
      ['wave-time-tick start', '0%', '00:00.00'],
      ['wave-time-tick middle', `${(2.5 / 9) * 100}%`, '00:02.50'],
      ['wave-time-tick middle', `${(5 / 9) * 100}%`, '00:05.00'],
      ['wave-time-tick middle', `${(7.5 / 9) * 100}%`, '00:07.50'],
      ['wave-time-tick end', '100%', '00:09.00'],
    ]);
    expect(container.querySelector('.wave-time-ruler')?.getAttribute('aria-hidden')).toBe('true');
  });
});

describe('selection overlay', () => {
  const titles = { start: 'Selection start', end: 'Selection end' };

  it.each<[string, boolean, number]>([
    ['ArrowRight', false, 40.1],
    ['ArrowLeft', true, 39],
  ])('%s (shift %s) moves the end by its step and commits', (key, shiftKey, end) => {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    render(<WaveSelection selection={{ start: 20, end: 40 }} onChange={onChange} onCommit={onCommit} handleTitles={titles} />);
    fireEvent.keyDown(screen.getByRole('slider', { name: 'Selection end' }), { key, shiftKey });
    expect(onCommit.mock.calls[0]?.[0].end).toBeCloseTo(end, 9);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('starts the transfer drag after 5 px from a press on the drag handle, and the keyboard transfer on Enter', () => {
    const transfer: SelectionTransfer = { busy: false, onDragStart: vi.fn(), onKeyboardTransfer: vi.fn(), title: 'Drag clip' };
    render(<WaveSelection selection={{ start: 20, end: 40 }} onChange={vi.fn()} onCommit={vi.fn()} handleTitles={titles} transfer={transfer} />);
    const handle = screen.getByRole('button', { name: 'Drag clip' });
    fireEvent.pointerDown(handle, { button: 0, pointerId: 1, clientX: 50, clientY: 10, pointerType: 'mouse' });
    window.dispatchEvent(pointer('pointermove', 53, 13));
    expect(transfer.onDragStart).not.toHaveBeenCalled();
    window.dispatchEvent(pointer('pointermove', 54, 13));
    expect(transfer.onDragStart).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(handle, { key: 'Enter' });
    expect(transfer.onKeyboardTransfer).toHaveBeenCalledTimes(1);
  });

  it('offers no transfer while busy', () => {
    const transfer: SelectionTransfer = { busy: true, onDragStart: vi.fn(), onKeyboardTransfer: vi.fn(), title: 'Drag clip' };
    const { container } = render(<WaveSelection selection={{ start: 20, end: 40 }} onChange={vi.fn()} onCommit={vi.fn()} handleTitles={titles} transfer={transfer} />);
    const handle = screen.getByRole('button', { name: 'Drag clip' });
    expect(container.querySelector('.wave-selection-drag-handle.busy')).not.toBeNull();
    fireEvent.pointerDown(handle, { button: 0, pointerId: 1, clientX: 50, clientY: 10, pointerType: 'mouse' });
    window.dispatchEvent(pointer('pointermove', 90, 10));
    fireEvent.keyDown(handle, { key: ' ' });
    expect(transfer.onDragStart).not.toHaveBeenCalled();
    expect(transfer.onKeyboardTransfer).not.toHaveBeenCalled();
  });

  it('turns a held end handle into a stretch anchored at the start', () => {
    vi.useFakeTimers();
    const stretch = { value: 1, max: 4, onChange: vi.fn(), onCommit: vi.fn() };
    const onCommit = vi.fn();
    const { container } = render(
      <div>
        <WaveSelection selection={{ start: 20, end: 40 }} onChange={vi.fn()} onCommit={onCommit} handleTitles={titles} stretch={stretch} />
      </div>,
    );
    fireEvent.pointerDown(container.querySelector('.wave-selection-resize-handle.end') as Element, { button: 0, isPrimary: true, pointerId: 1, clientX: 400, clientY: 10 });
    act(() => void vi.advanceTimersByTime(350));
    window.dispatchEvent(pointer('pointermove', 460, 10));
    window.dispatchEvent(pointer('pointerup', 460, 10));
    expect(stretch.onCommit.mock.calls).toEqual([[1.5]]);
    expect(onCommit).not.toHaveBeenCalled();
  });
});

describe('selection transfer control', () => {
  it.each<[Parameters<typeof selectionTransferHint>[0], string, string]>([
    ['idle', 'en', '1.25s selection · drag the top handle'],
    ['idle', 'zh', '选区 1.25 秒 · 拖动上方手柄'],
    ['rendering', 'en', 'Preparing clip…'],
    ['dragging', 'zh', '拖动到 REAPER'],
  ])('%s in %s', (phase, lang, text) => {
    expect(selectionTransferHint(phase, 1.254, lang)).toBe(text);
  });

  it('enables the spot button only when idle', () => {
    const onSpot = vi.fn();
    const { rerender } = render(
      <LanguageProvider>
        <SelectionTransferControl durationSeconds={2} phase="idle" onSpot={onSpot} />
      </LanguageProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Spot clip' }));
    expect(onSpot).toHaveBeenCalledTimes(1);
    rerender(
      <LanguageProvider>
        <SelectionTransferControl durationSeconds={2} phase="spotting" onSpot={onSpot} />
      </LanguageProvider>,
    );
    const button = screen.getByRole('button', { name: 'Spot clip' });
    expect([button.hasAttribute('disabled'), button.getAttribute('aria-busy')]).toEqual([true, 'true']);
  });
});

describe('waveform slider', () => {
  it('takes the value under a press, snapped to its step, and commits on release', () => {
    const onChange = vi.fn();
    const onCommit = vi.fn();
    render(<WaveformSlider value={10} defaultValue={50} onChange={onChange} onCommit={onCommit} step={5} label="Volume" />);
    const slider = screen.getByRole('slider', { name: 'Volume' });
    slider.getBoundingClientRect = () => ({ left: 100, width: 100, top: 0, height: 14, right: 200, bottom: 14, x: 100, y: 0, toJSON: () => null });
    fireEvent.pointerDown(slider, { button: 0, pointerId: 1, clientX: 143 });
    expect(onChange.mock.calls).toEqual([[45]]);
    window.dispatchEvent(pointer('pointerup', 181));
    expect(onCommit.mock.calls).toEqual([[80]]);
  });

  it('goes to the default on a double click and steps with the keys', () => {
    const onCommit = vi.fn();
    render(<WaveformSlider value={10} defaultValue={50} onChange={vi.fn()} onCommit={onCommit} label="Speed" />);
    const slider = screen.getByRole('slider', { name: 'Speed' });
    fireEvent.doubleClick(slider);
    fireEvent.keyDown(slider, { key: 'End' });
    fireEvent.keyDown(slider, { key: 'ArrowDown' });
    expect(onCommit.mock.calls).toEqual([[50], [100], [9]]);
  });
});
