import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { CommandProvider } from '../../design-shell/commands/CommandProvider';
import type { ShortcutOverrides } from '../../design-shell/commands/commandRegistry';
import { ShortcutEditor } from './ShortcutEditor';

afterEach(cleanup);

/** The editor over a working copy it changes; returns the latest copy. */
function mount(initial: ShortcutOverrides = {}, lang: 'en' | 'zh' = 'en') {
  const latest = { value: initial };
  function Host() {
    const [value, setValue] = useState(initial);
    latest.value = value;
    return <ShortcutEditor lang={lang} value={value} onChange={setValue} />;
  }
  render(
    <CommandProvider activeModule="sound_library" preferencesOpen>
      <Host />
    </CommandProvider>,
  );
  return latest;
}

const row = (id: string) => document.querySelector<HTMLElement>(`[data-command="${id}"]`);
const keyButton = (id: string) => row(id)?.querySelector<HTMLButtonElement>('.shortcut-key') ?? null;
const press = (init: KeyboardEventInit) => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })));

describe('shortcut editor', () => {
  it('records a chord, ignoring a modifier pressed alone', () => {
    const latest = mount();
    fireEvent.click(keyButton('app.chat.new')!);
    expect(keyButton('app.chat.new')?.textContent).toBe('Press keys or scroll…');
    press({ key: 'Shift', code: 'ShiftLeft', shiftKey: true });
    expect(keyButton('app.chat.new')?.textContent).toBe('Press keys or scroll…');
    press({ key: 'F', code: 'KeyF', shiftKey: true });
    expect(latest.value['app.chat.new']).toEqual(['Shift+KeyF']);
    expect(keyButton('app.chat.new')?.textContent).toBe('Shift+F');
  });

  it('records a wheel chord and Control with Backspace as a chord', () => {
    const latest = mount();
    fireEvent.click(keyButton('app.chat.new')!);
    act(() => void window.dispatchEvent(new WheelEvent('wheel', { deltaY: 40, shiftKey: true, cancelable: true })));
    expect(latest.value['app.chat.new']).toEqual(['Shift+WheelDown']);
    fireEvent.click(keyButton('app.chat.new')!);
    press({ key: 'Backspace', code: 'Backspace', ctrlKey: true });
    expect(latest.value['app.chat.new']).toEqual(['Primary+Backspace']);
  });

  it.each([
    ['Escape cancels', { key: 'Escape', code: 'Escape' }, undefined],
    ['Backspace clears', { key: 'Backspace', code: 'Backspace' }, []],
    ['Shift+Delete clears', { key: 'Delete', code: 'Delete', shiftKey: true }, []],
  ])('%s', (_name, init, expected) => {
    const latest = mount();
    fireEvent.click(keyButton('app.window.toggleVisibility')!);
    press(init);
    expect(latest.value['app.window.toggleVisibility']).toEqual(expected);
    expect(keyButton('app.window.toggleVisibility')?.textContent).not.toBe('Press keys or scroll…');
  });

  it('accepts a chord used only in another module', () => {
    const latest = mount();
    fireEvent.click(keyButton('chat.session.next')!);
    press({ key: 'r', code: 'KeyR', ctrlKey: true });
    expect(latest.value['chat.session.next']).toEqual(['Primary+KeyR']);
  });

  it('refuses a chord that an app command would overlap, naming the other command', () => {
    const latest = mount();
    fireEvent.click(keyButton('app.sidebar.toggle')!);
    press({ key: 'r', code: 'KeyR', ctrlKey: true });
    expect(latest.value['app.sidebar.toggle']).toBeUndefined();
    expect(screen.getByRole('alert').textContent).toBe('Ctrl+R is already assigned to “Start / stop recording”.');
  });

  it('counts chords recorded earlier and frees a cleared one at once', () => {
    const latest = mount({ 'app.chat.new': ['Alt+KeyK'] });
    fireEvent.click(keyButton('app.window.toggleVisibility')!);
    press({ key: 'k', code: 'KeyK', altKey: true });
    expect(latest.value['app.window.toggleVisibility']).toBeUndefined();
    fireEvent.click(row('app.chat.new')!.querySelectorAll('button')[2]!);
    fireEvent.click(keyButton('app.window.toggleVisibility')!);
    press({ key: 'k', code: 'KeyK', altKey: true });
    expect(latest.value['app.window.toggleVisibility']).toEqual(['Alt+KeyK']);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('Clear stores an empty list and Default brings the defaults back', () => {
    const latest = mount();
    const [, reset, clear] = [...row('app.window.toggleVisibility')!.querySelectorAll('button')];
    expect(reset?.hasAttribute('disabled')).toBe(true);
    fireEvent.click(clear!);
    expect(latest.value['app.window.toggleVisibility']).toEqual([]);
    expect(keyButton('app.window.toggleVisibility')?.textContent).toBe('Unassigned');
    fireEvent.click(reset!);
    expect(Object.hasOwn(latest.value, 'app.window.toggleVisibility')).toBe(false);
    expect(keyButton('app.window.toggleVisibility')?.textContent).toBe('Ctrl+Shift+R');
  });

  it('filters by title, category and chord, and says when nothing matches', () => {
    mount({}, 'zh');
    const search = screen.getByRole('searchbox');
    fireEvent.change(search, { target: { value: ' 聊天 ' } });
    const listed = [...document.querySelectorAll('[data-command]')].map((element) => element.getAttribute('data-command'));
    expect(listed.length).toBeGreaterThan(0);
    expect(listed).toContain('chat.session.next');
    expect(listed).not.toContain('chat.text.selectAll');
    fireEvent.change(search, { target: { value: 'primary+shift+keyr' } });
    expect(document.querySelector('[data-command="app.window.toggleVisibility"]')).not.toBeNull();
    fireEvent.change(search, { target: { value: 'zzzz-nothing' } });
    expect(screen.getByRole('status').textContent).toBe('没有匹配的快捷键');
  });

  it('focusing the search field ends a recording', () => {
    const latest = mount();
    fireEvent.click(keyButton('app.chat.new')!);
    fireEvent.focus(screen.getByRole('searchbox'));
    press({ key: 'k', code: 'KeyK', altKey: true });
    expect(latest.value['app.chat.new']).toBeUndefined();
  });
});
