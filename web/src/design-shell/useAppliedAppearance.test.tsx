import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppFrame } from './AppFrame';
import { appearanceStorageKey, listenThemeBroadcast, type Theme } from './appearance';
import { useAppliedAppearance } from './useAppliedAppearance';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const store = (value: string) => localStorage.setItem(appearanceStorageKey, value);
const stored = () => JSON.parse(localStorage.getItem(appearanceStorageKey) ?? 'null') as unknown;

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

  it('goes back to no accent when a preview is undone with none, and announces it', () => {
    render(<Workbench />);
    const announced: unknown[] = [];
    const record = (event: Event) => announced.push((event as CustomEvent).detail);
    window.addEventListener('quillarby:accent-changed', record);
    send('quillarby:set-accent', { accent: '#5aa873', persist: false });
    send('quillarby:set-accent', { accent: null });
    expect(root()?.style.getPropertyValue('--ds-accent')).toBe('#5aa873');
    send('quillarby:set-accent', { accent: null, persist: false });
    window.removeEventListener('quillarby:accent-changed', record);
    for (const name of ['--ds-accent', '--ds-accent-soft', '--ds-accent-hover']) expect(root()?.style.getPropertyValue(name)).toBe('');
    expect(announced).toEqual([{ accent: '#5aa873' }, { accent: null }]);
    expect(localStorage.getItem(appearanceStorageKey)).toBeNull();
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
