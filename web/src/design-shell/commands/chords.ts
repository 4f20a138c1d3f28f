// Turning key presses and wheel turns into chords, and chords into display text.
import type { Chord } from './commandRegistry';

export function isMacPlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /mac|iphone|ipad|ipod/i.test(navigator.platform ?? '');
}

const modifierKeys = new Set(['Alt', 'AltGraph', 'Control', 'Meta', 'Shift']);

type ModifierFlags = Pick<KeyboardEvent, 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

function modifierTokens(event: ModifierFlags, mac: boolean): string[] {
  const tokens: string[] = [];
  if (mac ? event.metaKey : event.ctrlKey) tokens.push('Primary');
  if (mac && event.ctrlKey) tokens.push('Ctrl');
  if (!mac && event.metaKey) tokens.push('Meta');
  if (event.altKey) tokens.push('Alt');
  if (event.shiftKey) tokens.push('Shift');
  return tokens;
}

const punctuationCodes: Readonly<Record<string, string>> = {
  ',': 'Comma',
  '.': 'Period',
  '/': 'Slash',
  ';': 'Semicolon',
  "'": 'Quote',
  '[': 'BracketLeft',
  ']': 'BracketRight',
  '\\': 'Backslash',
  '-': 'Minus',
  '=': 'Equal',
  '`': 'Backquote',
};

/** The key code name for a key value, for events that carry no usable `code`. */
export function codeFromKey(key: string): string {
  if (key === ' ') return 'Space';
  if (/^[a-z]$/i.test(key)) return `Key${key.toUpperCase()}`;
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  return punctuationCodes[key] ?? key;
}

export function chordFromKeyEvent(
  event: ModifierFlags & Pick<KeyboardEvent, 'key' | 'code'>,
  mac: boolean = isMacPlatform(),
): Chord | null {
  if (modifierKeys.has(event.key)) return null;
  const keyToken = event.code && event.code !== 'Unidentified' ? event.code : codeFromKey(event.key ?? '');
  if (!keyToken || keyToken === 'Unidentified') return null;
  return [...modifierTokens(event, mac), keyToken].join('+');
}

export function chordFromWheelEvent(event: ModifierFlags & Pick<WheelEvent, 'deltaY'>, mac: boolean = isMacPlatform()): Chord | null {
  if (event.deltaY === 0 || Number.isNaN(event.deltaY)) return null;
  return [...modifierTokens(event, mac), event.deltaY < 0 ? 'WheelUp' : 'WheelDown'].join('+');
}

const sharedTokenText: Readonly<Record<string, string>> = {
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Comma: ',',
  Period: '.',
  Space: 'Space',
  WheelUp: 'Wheel↑',
  WheelDown: 'Wheel↓',
};
const macModifierText: Readonly<Record<string, string>> = { Primary: '⌘', Meta: '⌘', Ctrl: '⌃', Alt: '⌥', Shift: '⇧' };
const otherModifierText: Readonly<Record<string, string>> = { Primary: 'Ctrl', Meta: 'Meta', Ctrl: 'Ctrl', Alt: 'Alt', Shift: 'Shift' };

function tokenText(token: string, mac: boolean): string {
  const modifier = (mac ? macModifierText : otherModifierText)[token];
  if (modifier !== undefined) return modifier;
  const letterOrDigit = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(token);
  if (letterOrDigit) return letterOrDigit[1] ?? letterOrDigit[2] ?? token;
  return sharedTokenText[token] ?? token;
}

/** "Primary+Shift+KeyR" shows as "Ctrl+Shift+R", or "⌘⇧R" on a Mac. */
export function formatChord(chord: Chord, mac: boolean = isMacPlatform()): string {
  return chord
    .split('+')
    .map((token) => tokenText(token, mac))
    .join(mac ? '' : '+');
}

const editableSelector = [
  'input',
  'textarea',
  'select',
  'button',
  '[contenteditable="true"]',
  '[role="textbox"]',
  '[role="slider"]',
  '[role="spinbutton"]',
].join(',');

/** Whether a chord's target is a field or control; buttons count, so a focused button only passes editable commands. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (typeof Element === 'undefined' || !(target instanceof Element)) return false;
  return target.closest(editableSelector) !== null;
}
