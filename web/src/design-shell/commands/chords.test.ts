import { afterEach, describe, expect, it, vi } from 'vitest';
import { chordFromKeyEvent, chordFromWheelEvent, codeFromKey, formatChord, isEditableTarget, isMacPlatform } from './chords';

interface KeyInit {
  key: string;
  code?: string;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
  shift?: boolean;
}
const keyEvent = ({ key, code = '', ctrl = false, meta = false, alt = false, shift = false }: KeyInit) => ({
  key,
  code,
  ctrlKey: ctrl,
  metaKey: meta,
  altKey: alt,
  shiftKey: shift,
});

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('chordFromKeyEvent', () => {
  it.each<[string, KeyInit, boolean, string | null]>([
    ['Mac Command+Shift+R', { key: 'R', code: 'KeyR', meta: true, shift: true }, true, 'Primary+Shift+KeyR'],
    ['Mac Control+Shift+R', { key: 'R', code: 'KeyR', ctrl: true, shift: true }, true, 'Ctrl+Shift+KeyR'],
    ['Mac Command+Control+Alt', { key: 'x', code: 'KeyX', meta: true, ctrl: true, alt: true }, true, 'Primary+Ctrl+Alt+KeyX'],
    ['Windows Control+Shift+R', { key: 'R', code: 'KeyR', ctrl: true, shift: true }, false, 'Primary+Shift+KeyR'],
    ['Windows key with R', { key: 'r', code: 'KeyR', meta: true }, false, 'Meta+KeyR'],
    ['all modifiers in fixed order', { key: 'Enter', code: 'Enter', shift: true, alt: true, meta: true, ctrl: true }, false, 'Primary+Meta+Alt+Shift+Enter'],
    ['the physical key on another layout', { key: 'z', code: 'KeyY', ctrl: true }, false, 'Primary+KeyY'],
    ['no code: letter from key', { key: 'q', code: '', alt: true }, false, 'Alt+KeyQ'],
    ['unidentified code: punctuation from key', { key: ',', code: 'Unidentified', ctrl: true }, false, 'Primary+Comma'],
    ['no code: named key unchanged', { key: 'F5' }, false, 'F5'],
    ['nothing usable', { key: 'Unidentified', code: 'Unidentified' }, false, null],
    ['empty key and code', { key: '' }, false, null],
    ['Shift alone', { key: 'Shift', code: 'ShiftLeft', shift: true }, false, null],
    ['Control alone', { key: 'Control', code: 'ControlLeft', ctrl: true }, false, null],
    ['Alt alone', { key: 'Alt', code: 'AltLeft', alt: true }, true, null],
    ['AltGr alone', { key: 'AltGraph', code: 'AltRight' }, false, null],
    ['meta alone', { key: 'Meta', code: 'MetaLeft', meta: true }, true, null],
  ])('%s', (_name, init, mac, expected) => {
    expect(chordFromKeyEvent(keyEvent(init), mac)).toBe(expected);
  });

  it.each([
    [' ', 'Space'],
    ['a', 'KeyA'],
    ['Z', 'KeyZ'],
    ['7', 'Digit7'],
    ['.', 'Period'],
    ['/', 'Slash'],
    [';', 'Semicolon'],
    ["'", 'Quote'],
    ['[', 'BracketLeft'],
    [']', 'BracketRight'],
    ['\\', 'Backslash'],
    ['-', 'Minus'],
    ['=', 'Equal'],
    ['`', 'Backquote'],
    ['ArrowLeft', 'ArrowLeft'],
    ['é', 'é'],
  ])('codeFromKey(%j) is %s', (key, expected) => {
    expect(codeFromKey(key)).toBe(expected);
  });
});

describe('chordFromWheelEvent', () => {
  it.each<[string, number, Partial<Record<'ctrl' | 'meta' | 'alt' | 'shift', boolean>>, boolean, string | null]>([
    ['Alt up', -120, { alt: true }, false, 'Alt+WheelUp'],
    ['Control down elsewhere', 3, { ctrl: true }, false, 'Primary+WheelDown'],
    ['Command down on a Mac', 40, { meta: true }, true, 'Primary+WheelDown'],
    ['plain up', -1, {}, false, 'WheelUp'],
    ['no vertical delta', 0, { alt: true }, false, null],
  ])('%s', (_name, deltaY, mods, mac, expected) => {
    const event = { deltaY, ctrlKey: !!mods.ctrl, metaKey: !!mods.meta, altKey: !!mods.alt, shiftKey: !!mods.shift };
    expect(chordFromWheelEvent(event, mac)).toBe(expected);
  });
});

describe('formatChord', () => {
  it.each([
    ['Primary+Shift+KeyR', 'Ctrl+Shift+R', '⌘⇧R'],
    ['Alt+WheelDown', 'Alt+Wheel↓', '⌥Wheel↓'],
    ['Primary+Comma', 'Ctrl+,', '⌘,'],
    ['Primary+Equal', 'Ctrl+Equal', '⌘Equal'],
    ['Primary+NumpadAdd', 'Ctrl+NumpadAdd', '⌘NumpadAdd'],
    ['Meta+KeyR', 'Meta+R', '⌘R'],
    ['Ctrl+Digit1', 'Ctrl+1', '⌃1'],
    ['ArrowUp', '↑', '↑'],
    ['Alt+ArrowLeft', 'Alt+←', '⌥←'],
    ['Space', 'Space', 'Space'],
    ['Period', '.', '.'],
    ['Primary+WheelUp', 'Ctrl+Wheel↑', '⌘Wheel↑'],
    ['Escape', 'Escape', 'Escape'],
  ])('%s shows as %s and on a Mac as %s', (chord, other, mac) => {
    expect(formatChord(chord, false)).toBe(other);
    expect(formatChord(chord, true)).toBe(mac);
  });
});

describe('isMacPlatform', () => {
  it.each([
    ['MacIntel', true],
    ['iPhone', true],
    ['ipad', true],
    ['iPod touch', true],
    ['Win32', false],
    ['Linux x86_64', false],
  ])('%s → %s', (platform, expected) => {
    vi.stubGlobal('navigator', { platform });
    expect(isMacPlatform()).toBe(expected);
  });

  it('is false without a navigator and is the default of the converters', () => {
    vi.stubGlobal('navigator', undefined);
    expect(isMacPlatform()).toBe(false);
    vi.stubGlobal('navigator', { platform: 'MacIntel' });
    expect(formatChord('Primary+KeyF')).toBe('⌘F');
    expect(chordFromKeyEvent(keyEvent({ key: 'f', code: 'KeyF', meta: true }))).toBe('Primary+KeyF');
  });
});

describe('isEditableTarget', () => {
  it.each([
    ['<input id="t">', true],
    ['<textarea id="t"></textarea>', true],
    ['<select id="t"></select>', true],
    ['<button><span id="t">x</span></button>', true],
    ['<div contenteditable="true"><p id="t">x</p></div>', true],
    ['<div contenteditable="false"><p id="t">x</p></div>', false],
    ['<div role="textbox" id="t"></div>', true],
    ['<div role="slider"><i id="t"></i></div>', true],
    ['<div role="spinbutton" id="t"></div>', true],
    ['<div role="button" id="t"></div>', false],
    ['<div id="t"></div>', false],
  ])('%s → %s', (html, expected) => {
    document.body.innerHTML = html;
    expect(isEditableTarget(document.getElementById('t'))).toBe(expected);
  });

  it('is false for the window, the document and null', () => {
    expect(isEditableTarget(window)).toBe(false);
    expect(isEditableTarget(document)).toBe(false);
    expect(isEditableTarget(null)).toBe(false);
  });
});
