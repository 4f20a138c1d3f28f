import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageEvents, type PageEventName } from '../../desktopShell/pageEvents';
import type { AssetDragPayload } from '../sound/dragPayloads';
import { draggingRootClass, exceedsAssetDragThreshold, pointerPreviewClass, pointerPreviewPosition, startAssetPointerDrag } from './assetPointerDrag';

const sound: AssetDragPayload = { kind: 'sound-assets', assets: [{ id: 1, name: 'rain.wav' }] };
const playlist: AssetDragPayload = { kind: 'sidebar-entry', entryType: 'playlist', id: 4, label: 'Night' };

function pointer(type: string, x: number, y: number, pointerId = 1): Event {
  const event = new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, cancelable: true });
  Object.defineProperty(event, 'pointerId', { value: pointerId });
  return event;
}

const watched: PageEventName[] = [pageEvents.assetDragStart, pageEvents.assetPointerDragMove, pageEvents.assetPointerDrop, pageEvents.assetDragEnd];
let events: string[] = [];
const record = (event: Event) => events.push(event.type.replace('quillarby:asset-', ''));
let source: HTMLElement;

function press(payload: AssetDragPayload, options: Parameters<typeof startAssetPointerDrag>[2] = {}, more: Partial<PointerEvent> = {}): boolean {
  return startAssetPointerDrag(
    { button: 0, isPrimary: true, pointerType: 'mouse', pointerId: 1, clientX: 100, clientY: 100, currentTarget: source, ...more },
    payload,
    options,
  );
}

beforeEach(() => {
  events = [];
  watched.forEach((name) => window.addEventListener(name, record));
  source = document.createElement('div');
  document.body.appendChild(source);
  Object.assign(window, { innerWidth: 800, innerHeight: 600 });
});

afterEach(() => {
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  watched.forEach((name) => window.removeEventListener(name, record));
  source.remove();
});

describe('drag threshold', () => {
  it.each<[number, number, number, boolean]>([
    [5.9, 0, 6, false],
    [3.6, 4.8, 6, true],
    [1.9, 0, 0, false],
    [2, 0, 1, true],
  ])('a move of (%s, %s) with threshold %s', (dx, dy, threshold, expected) => {
    expect(exceedsAssetDragThreshold(10, 10, 10 + dx, 10 + dy, threshold)).toBe(expected);
  });
});

describe('preview placement', () => {
  const size = { width: 100, height: 30 };
  const view = { width: 800, height: 600 };
  it.each<[number, number, { left: number; top: number }]>([
    [50, 50, { left: 62, top: 62 }],
    [750, 50, { left: 638, top: 62 }],
    [50, 580, { left: 62, top: 538 }],
    [-20, -20, { left: 8, top: 8 }],
  ])('pointer at (%s, %s)', (x, y, expected) => {
    expect(pointerPreviewPosition(x, y, size, view)).toEqual(expected);
  });
});

describe('the in-page pointer drag', () => {
  it('is an ordinary click without 6 px of movement: no events, no click blocker', () => {
    expect(press(sound)).toBe(true);
    window.dispatchEvent(pointer('pointermove', 104, 103));
    window.dispatchEvent(pointer('pointerup', 104, 103));
    const clicked = vi.fn();
    source.addEventListener('click', clicked);
    source.click();
    expect(events).toEqual([]);
    expect(clicked).toHaveBeenCalledTimes(1);
    expect(press(sound)).toBe(true);
  });

  it.each<[string, Partial<PointerEvent>]>([
    ['a secondary button', { button: 2 }],
    ['a touch', { pointerType: 'touch' }],
    ['a second pointer', { isPrimary: false }],
  ])('refuses %s', (_what, more) => {
    expect(press(sound, {}, more)).toBe(false);
  });

  it('refuses a drag of no sound', () => {
    expect(press({ kind: 'sound-assets', assets: [] })).toBe(false);
    window.dispatchEvent(pointer('pointermove', 200, 200));
    expect(events).toEqual([]);
  });

  it('starts past the threshold, shows the preview, drops inside the page and swallows the click', async () => {
    const onStart = vi.fn();
    const onEnd = vi.fn();
    press(sound, { onStart, onEnd });
    expect(press(playlist)).toBe(false);
    window.dispatchEvent(pointer('pointermove', 2, 2, 9));
    window.dispatchEvent(pointer('pointermove', 106, 100));
    expect(document.documentElement.classList.contains(draggingRootClass)).toBe(true);
    const preview = document.querySelector<HTMLElement>(`.${pointerPreviewClass}`);
    expect([preview?.dataset.kind, preview?.textContent]).toEqual(['sound', 'rain.wav']);
    window.dispatchEvent(pointer('pointerup', 300, 200));
    const clicked = vi.fn();
    source.addEventListener('click', clicked);
    source.click();
    expect(clicked).not.toHaveBeenCalled();
    await new Promise((resolve) => setTimeout(resolve, 0));
    source.click();
    expect(clicked).toHaveBeenCalledTimes(1);
    expect(events).toEqual(['drag-start', 'pointer-drag-move', 'pointer-drop', 'drag-end']);
    expect([onStart.mock.calls.length, onEnd.mock.calls.length]).toEqual([1, 1]);
    expect(document.querySelector(`.${pointerPreviewClass}`)).toBeNull();
    expect(document.documentElement.classList.contains(draggingRootClass)).toBe(false);
  });

  it('ends a sound drag at the left border as one external drop', () => {
    const onExternalDrop = vi.fn();
    press(sound, { onExternalDrop });
    window.dispatchEvent(pointer('pointermove', 50, 100));
    window.dispatchEvent(pointer('pointermove', 0, 100));
    window.dispatchEvent(pointer('pointermove', -5, 100));
    window.dispatchEvent(pointer('pointerup', -5, 100));
    expect(onExternalDrop.mock.calls).toEqual([[sound]]);
    expect(events).toEqual(['drag-start', 'pointer-drag-move', 'drag-end']);
  });

  it('keeps a sidebar entry moving at the border and ends it without a drop on window blur', () => {
    const onExternalDrop = vi.fn();
    press(playlist, { onExternalDrop });
    window.dispatchEvent(pointer('pointermove', 0, 100));
    window.dispatchEvent(pointer('pointermove', 0, 120));
    window.dispatchEvent(new Event('blur'));
    expect(onExternalDrop).not.toHaveBeenCalled();
    expect(events).toEqual(['drag-start', 'pointer-drag-move', 'pointer-drag-move', 'drag-end']);
    expect(document.querySelector(`.${pointerPreviewClass}`)).toBeNull();
  });

  it.each<[string, () => void, boolean]>([
    ['a window blur', () => window.dispatchEvent(new Event('blur')), true],
    ['a pointer cancel', () => window.dispatchEvent(pointer('pointercancel', 200, 200)), true],
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })), false],
  ])('a started sound drag ended by %s', (_what, finish, external) => {
    const onExternalDrop = vi.fn();
    press(sound, { onExternalDrop });
    window.dispatchEvent(pointer('pointermove', 150, 150));
    finish();
    expect(onExternalDrop).toHaveBeenCalledTimes(external ? 1 : 0);
    expect(events.at(-1)).toBe('drag-end');
    expect(events).not.toContain('pointer-drop');
  });
});
