import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppFrame } from './AppFrame';
import { useAppliedAppearance } from './useAppliedAppearance';
import {
  accentCssVariables,
  appearanceStorageKey,
  applyAccentToShell,
  listenThemeBroadcast,
  readAppearance,
  writeAppearance,
  type Theme,
} from './appearance';

afterEach(() => {
  cleanup();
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

function Workbench() {
  return <AppFrame appearance={useAppliedAppearance()}>x</AppFrame>;
}

describe('applied appearance of a window', () => {
  const send = (name: string, detail: object) => act(() => void window.dispatchEvent(new CustomEvent(name, { detail })));
  const root = () => document.querySelector<HTMLElement>('.design-shell');

  it('starts from the stored appearance and announces theme and accent once at start', () => {
    store('{"theme":"light","accent":"#5a86c8","density":"compact"}');
    const seen: string[] = [];
    const record = (event: Event) => seen.push(`${event.type}:${JSON.stringify((event as CustomEvent).detail)}`);
    window.addEventListener('quillarby:theme-changed', record);
    window.addEventListener('quillarby:accent-changed', record);
    render(<Workbench />);
    window.removeEventListener('quillarby:theme-changed', record);
    window.removeEventListener('quillarby:accent-changed', record);
    expect(root()?.dataset).toMatchObject({ theme: 'light', density: 'compact' });
    expect(root()?.style.getPropertyValue('--ds-accent-soft')).toBe('rgba(90, 134, 200, 0.14)');
    expect(seen).toEqual(['quillarby:theme-changed:{"theme":"light"}', 'quillarby:accent-changed:{"accent":"#5a86c8"}']);
  });

  it('previews without storing and stores otherwise; ignores invalid requests', () => {
    render(<Workbench />);
    send('quillarby:set-theme', { theme: 'light', persist: false });
    send('quillarby:set-density', { density: 'compact', persist: false });
    send('quillarby:set-accent', { accent: '#5aa873', persist: false });
    expect(root()?.dataset).toMatchObject({ theme: 'light', density: 'compact' });
    expect(root()?.style.getPropertyValue('--ds-accent')).toBe('#5aa873');
    expect(localStorage.getItem(appearanceStorageKey)).toBeNull();

    send('quillarby:set-theme', { theme: 'sepia' });
    send('quillarby:set-density', { density: 'tight' });
    send('quillarby:set-accent', { accent: '' });
    send('quillarby:set-accent', { accent: 'not a colour' });
    expect(root()?.dataset).toMatchObject({ theme: 'light', density: 'compact' });
    expect(root()?.style.getPropertyValue('--ds-accent')).toBe('#5aa873');

    send('quillarby:set-theme', { theme: 'dark' });
    send('quillarby:set-accent', { accent: ' #C85A9E ' });
    expect(root()?.dataset.theme).toBe('dark');
    expect(root()?.style.getPropertyValue('--ds-accent')).toBe('#c85a9e');
    expect(stored()).toEqual({ theme: 'dark', accent: '#c85a9e', density: 'roomy' });
  });

  it('a frame without an applied appearance shows the stored one and follows no events', () => {
    store('{"theme":"light","density":"compact"}');
    render(<AppFrame>x</AppFrame>);
    send('quillarby:set-theme', { theme: 'dark' });
    expect(root()?.dataset).toMatchObject({ theme: 'light', density: 'compact' });
  });

  it('posts each applied theme to another window over the appearance channel', async () => {
    const received: Theme[] = [];
    const stop = listenThemeBroadcast((theme) => received.push(theme));
    const other = new BroadcastChannel('quillarby:appearance');
    const raw: unknown[] = [];
    other.onmessage = (event: MessageEvent) => raw.push(event.data);
    try {
      render(<Workbench />);
      send('quillarby:set-theme', { theme: 'light' });
      await vi.waitFor(() => expect(received).toEqual(['dark', 'light']));
      expect(raw).toEqual([{ theme: 'dark' }, { theme: 'light' }]);
      expect(JSON.parse(localStorage.getItem(appearanceStorageKey) ?? '{}')).toMatchObject({ theme: 'light' });
    } finally {
      stop();
      other.close();
    }
  });
});
