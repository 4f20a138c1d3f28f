import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { AppFrame } from './AppFrame';
import { appearanceStorageKey } from './appearance';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const store = (value: string) => localStorage.setItem(appearanceStorageKey, value);
const send = (name: string, detail: object) => act(() => void window.dispatchEvent(new CustomEvent(name, { detail })));
const root = () => document.querySelector<HTMLElement>('.design-shell');

describe('AppFrame', () => {
  it('a frame without an applied appearance shows the stored one and follows no events', () => {
    store('{"theme":"light","density":"compact"}');
    render(<AppFrame>x</AppFrame>);
    send('quillarby:set-theme', { theme: 'dark' });
    expect(root()?.dataset).toMatchObject({ theme: 'light', density: 'compact' });
  });
});
