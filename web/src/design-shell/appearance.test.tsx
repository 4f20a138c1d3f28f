import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  accentCssVariables,
  appearanceStorageKey,
  applyAccentToShell,
  readAppearance,
  writeAppearance,
} from './appearance';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

const store = (value: string) => localStorage.setItem(appearanceStorageKey, value);
const stored = () => JSON.parse(localStorage.getItem(appearanceStorageKey) ?? 'null') as unknown;

describe('readAppearance', () => {
  it.each([
    ['nothing stored', null, { theme: 'dark', accent: null, density: 'roomy' }],
    ['invalid JSON', '{theme', { theme: 'dark', accent: null, density: 'roomy' }],
    ['JSON null', 'null', { theme: 'dark', accent: null, density: 'roomy' }],
    ['an array', '["light"]', { theme: 'dark', accent: null, density: 'roomy' }],
    ['odd values', '{"theme":"blue","accent":"  #E0795C ","density":"tight"}', { theme: 'dark', accent: '#e0795c', density: 'roomy' }],
    ['valid values', '{"theme":"light","accent":"#5a86c8","density":"compact"}', { theme: 'light', accent: '#5a86c8', density: 'compact' }],
    ['five digits', '{"accent":"#e0795"}', { theme: 'dark', accent: null, density: 'roomy' }],
    ['no hash', '{"accent":"e0795c"}', { theme: 'dark', accent: null, density: 'roomy' }],
    ['seven digits', '{"accent":"#e0795c0"}', { theme: 'dark', accent: null, density: 'roomy' }],
    ['a number', '{"accent":123456,"theme":"LIGHT"}', { theme: 'dark', accent: null, density: 'roomy' }],
  ])('%s', (_name, value, expected) => {
    if (value !== null) store(value);
    expect(readAppearance()).toEqual(expected);
  });

  it('gives the defaults when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(readAppearance()).toEqual({ theme: 'dark', accent: null, density: 'roomy' });
  });
});

describe('writeAppearance', () => {
  it('merges only the fields given, normalised', () => {
    store('{"theme":"light","accent":"#5aa873","density":"roomy"}');
    expect(writeAppearance({ density: 'compact' })).toEqual({ theme: 'light', accent: '#5aa873', density: 'compact' });
    expect(stored()).toEqual({ theme: 'light', accent: '#5aa873', density: 'compact' });
    expect(writeAppearance({ accent: ' #C85A9E', theme: 'sepia' })).toEqual({ theme: 'dark', accent: '#c85a9e', density: 'compact' });
    expect(writeAppearance({ accent: 'red' }).accent).toBeNull();
  });

  it('returns the change when storage cannot be written', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    expect(writeAppearance({ theme: 'light' }).theme).toBe('light');
  });
});

describe('accent variables', () => {
  it.each([
    ['#e0795c', 'rgba(224, 121, 92, 0.14)', 'rgb(197, 106, 81)'],
    ['#5a86c8', 'rgba(90, 134, 200, 0.14)', 'rgb(79, 118, 176)'],
    ['#000000', 'rgba(0, 0, 0, 0.14)', 'rgb(0, 0, 0)'],
    ['#ffffff', 'rgba(255, 255, 255, 0.14)', 'rgb(224, 224, 224)'],
  ])('%s', (accent, soft, hover) => {
    expect(accentCssVariables(accent)).toEqual({ '--ds-accent': accent, '--ds-accent-soft': soft, '--ds-accent-hover': hover });
  });

  it('are set on the shell root and the preferences overlay only', () => {
    document.body.innerHTML = '<div class="design-shell"></div><div class="prefs-window-overlay"></div><div class="other"></div>';
    applyAccentToShell('#5aa873');
    const read = (selector: string) => document.querySelector<HTMLElement>(selector)?.style.getPropertyValue('--ds-accent-hover');
    expect(read('.design-shell')).toBe('rgb(79, 148, 101)');
    expect(read('.prefs-window-overlay')).toBe('rgb(79, 148, 101)');
    expect(read('.other')).toBe('');
  });
});
