import { act, cleanup, render, renderHook } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ShortcutOverrides } from './commandRegistry';
import { CommandProvider, useCommandHandler, useCommandSystem, type CommandHandler, type CommandSystem } from './CommandProvider';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

interface Setup {
  activeModule?: string;
  preferencesOpen?: boolean;
  loadedOverrides?: ShortcutOverrides;
  handlers: Record<string, Omit<CommandHandler, 'run'>>;
}

/** Mounts a provider with one handler per listed command; returns the ids run, in order. */
function mount({ activeModule = 'sound_library', preferencesOpen = false, loadedOverrides, handlers }: Setup) {
  const ran: string[] = [];
  function Register({ id, options }: { id: string; options: Omit<CommandHandler, 'run'> }) {
    useCommandHandler(id, { ...options, run: () => void ran.push(id) });
    return null;
  }
  render(
    <CommandProvider activeModule={activeModule} preferencesOpen={preferencesOpen} loadedOverrides={loadedOverrides}>
      {Object.entries(handlers).map(([id, options]) => (
        <Register key={id} id={id} options={options} />
      ))}
      <input id="field" />
      <button id="button">b</button>
      <div id="plain" tabIndex={-1} />
    </CommandProvider>,
  );
  return ran;
}

async function settle() {
  await act(async () => {
    await Promise.resolve();
  });
}

interface KeyPress {
  code: string;
  key?: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
  repeat?: boolean;
  isComposing?: boolean;
}
function press(targetId: string, init: KeyPress, prevent = false): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: init.key ?? init.code, bubbles: true, cancelable: true, ...init });
  if (prevent) event.preventDefault();
  document.getElementById(targetId)?.dispatchEvent(event);
  return event;
}
function wheel(targetId: string, deltaY: number, mods: { altKey?: boolean; ctrlKey?: boolean } = {}): WheelEvent {
  const event = new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true, ...mods });
  document.getElementById(targetId)?.dispatchEvent(event);
  return event;
}

const both = { 'sounds.preview.playPause': {}, 'projects.preview.playPause': {} };

describe('dispatch of key chords', () => {
  it.each<[string, Setup, string, KeyPress, string[]]>([
    ['Space in the sound library', { handlers: both }, 'plain', { code: 'Space', key: ' ' }, ['sounds.preview.playPause']],
    ['Space in the project library', { activeModule: 'project_library', handlers: both }, 'plain', { code: 'Space', key: ' ' }, ['projects.preview.playPause']],
    ['Space in a text field types a space', { handlers: both }, 'field', { code: 'Space', key: ' ' }, []],
    ['an editable command fires in a text field', { handlers: { 'app.search.focus': {} } }, 'field', { code: 'KeyF', ctrlKey: true }, ['app.search.focus']],
    ['a focused button passes only editable commands', { handlers: { 'app.search.focus': {}, 'sounds.selection.next': {} } }, 'button', { code: 'ArrowDown' }, []],
    ['a held arrow does not repeat the selection', { handlers: { 'sounds.selection.previous': {} } }, 'plain', { code: 'ArrowUp', repeat: true }, []],
    ['a held left arrow keeps skipping back', { handlers: { 'sounds.preview.skipBackward': {} } }, 'plain', { code: 'ArrowLeft', repeat: true }, ['sounds.preview.skipBackward']],
    ['the global toggle does nothing in the page', { handlers: { 'app.window.toggleVisibility': {} } }, 'plain', { code: 'KeyR', ctrlKey: true, shiftKey: true }, []],
    ['the preferences overlay blocks chords', { preferencesOpen: true, handlers: both }, 'plain', { code: 'Space' }, []],
    ['composition blocks chords', { handlers: both }, 'plain', { code: 'Space', isComposing: true }, []],
    ['an inactive handler is not usable', { handlers: { 'sounds.preview.playPause': { active: false } } }, 'plain', { code: 'Space' }, []],
    [
      'the first usable command in registry order wins; an unusable one falls through',
      {
        loadedOverrides: { 'app.sidebar.toggle': ['KeyK'], 'app.inspector.toggle': ['KeyK'], 'sounds.tab.new': ['KeyK'] },
        handlers: { 'app.sidebar.toggle': { enabled: () => false }, 'app.inspector.toggle': {}, 'sounds.tab.new': {} },
      },
      'plain',
      { code: 'KeyK' },
      ['app.inspector.toggle'],
    ],
    [
      'a command of another module is skipped for the next match',
      {
        activeModule: 'plugins',
        loadedOverrides: { 'sounds.tab.new': ['KeyK'], 'plugins.scan': ['KeyK'] },
        handlers: { 'sounds.tab.new': {}, 'plugins.scan': {} },
      },
      'plain',
      { code: 'KeyK' },
      ['plugins.scan'],
    ],
    ['an override replaces the default chord', { loadedOverrides: { 'sounds.preview.playPause': ['KeyP'] }, handlers: both }, 'plain', { code: 'Space' }, []],
  ])('%s', async (_name, setup, target, key, expected) => {
    const ran = mount(setup);
    const event = press(target, key);
    await settle();
    expect(ran).toEqual(expected);
    expect(event.defaultPrevented).toBe(expected.length > 0);
  });

  it('leaves an event alone that something already cancelled', async () => {
    const ran = mount({ handlers: both });
    press('plain', { code: 'Space' }, true);
    await settle();
    expect(ran).toEqual([]);
  });

  it('stops propagation but lets other window listeners run', async () => {
    mount({ handlers: both });
    const onDocument = vi.fn();
    const onWindow = vi.fn();
    document.addEventListener('keydown', onDocument);
    window.addEventListener('keydown', onWindow, { capture: true });
    press('plain', { code: 'Space' });
    document.removeEventListener('keydown', onDocument);
    window.removeEventListener('keydown', onWindow, { capture: true });
    expect(onDocument).not.toHaveBeenCalled();
    expect(onWindow).toHaveBeenCalledTimes(1);
  });
});

describe('dispatch of wheel chords', () => {
  it.each<[string, Setup, string, number, { altKey?: boolean; ctrlKey?: boolean }, string[]]>([
    ['Alt with the wheel up zooms the composition', { activeModule: 'chat', handlers: { 'chat.composition.waveform.stretchIncrease': {} } }, 'plain', -100, { altKey: true }, ['chat.composition.waveform.stretchIncrease']],
    ['Control with the wheel down', { activeModule: 'chat', handlers: { 'chat.composition.waveform.stretchDecrease': {} } }, 'plain', 100, { ctrlKey: true }, ['chat.composition.waveform.stretchDecrease']],
    ['without a usable handler the page scrolls', { activeModule: 'chat', handlers: {} }, 'plain', -100, { altKey: true }, []],
    ['without a modifier the page scrolls', { activeModule: 'chat', handlers: { 'chat.composition.waveform.stretchIncrease': {} } }, 'plain', -100, {}, []],
    ['over a button the wheel is skipped', { activeModule: 'chat', handlers: { 'chat.composition.waveform.stretchIncrease': {} } }, 'button', -100, { altKey: true }, []],
    ['a horizontal-only scroll is no chord', { activeModule: 'chat', handlers: { 'chat.composition.waveform.stretchIncrease': {} } }, 'plain', 0, { altKey: true }, []],
  ])('%s', async (_name, setup, target, deltaY, mods, expected) => {
    const ran = mount(setup);
    const event = wheel(target, deltaY, mods);
    await settle();
    expect(ran).toEqual(expected);
    expect(event.defaultPrevented).toBe(expected.length > 0);
  });
});

function wrapper(props: { activeModule?: string; loadedOverrides?: ShortcutOverrides }) {
  return ({ children }: { children: ReactNode }) => (
    <CommandProvider activeModule={props.activeModule ?? 'sound_library'} preferencesOpen={false} loadedOverrides={props.loadedOverrides}>
      {children}
    </CommandProvider>
  );
}

describe('handlers and executeCommand', () => {
  it('runs the newest usable handler, falls back after it unregisters, and answers false without one', async () => {
    const { result } = renderHook(() => useCommandSystem(), { wrapper: wrapper({}) });
    const calls: string[] = [];
    const system = (): CommandSystem => result.current;
    const removeSounds = system().registerHandler('sounds.session.spot', { run: () => void calls.push('sounds') });
    const removeProjects = system().registerHandler('sounds.session.spot', { run: () => void calls.push('projects') });
    const removeHidden = system().registerHandler('sounds.session.spot', { run: () => void calls.push('hidden'), active: () => false });
    expect(await system().executeCommand('sounds.session.spot')).toBe(true);
    removeProjects();
    removeProjects();
    expect(await system().executeCommand('sounds.session.spot')).toBe(true);
    expect(calls).toEqual(['projects', 'sounds']);
    removeSounds();
    removeHidden();
    expect(await system().executeCommand('sounds.session.spot')).toBe(false);
    expect(await system().executeCommand('never.registered')).toBe(false);
  });

  it('waits for the handler and passes its failure to the caller', async () => {
    const { result } = renderHook(() => useCommandSystem(), { wrapper: wrapper({}) });
    let finished = false;
    result.current.registerHandler('app.feedback.open', {
      run: async () => {
        await Promise.resolve();
        finished = true;
      },
    });
    await result.current.executeCommand('app.feedback.open');
    expect(finished).toBe(true);
    result.current.registerHandler('app.updates.check', { run: () => Promise.reject(new Error('offline')) });
    await expect(result.current.executeCommand('app.updates.check')).rejects.toThrow('offline');
  });

  it('uses the closures of the latest render without re-registering', async () => {
    const seen: number[] = [];
    let system: CommandSystem | undefined;
    let bump: () => void = () => {};
    function Counter() {
      const [count, setCount] = useState(0);
      bump = () => setCount((value) => value + 1);
      system = useCommandSystem();
      useCommandHandler('app.sidebar.toggle', { run: () => void seen.push(count), enabled: count > 0 });
      return null;
    }
    render(
      <CommandProvider activeModule="sound_library" preferencesOpen={false}>
        <Counter />
      </CommandProvider>,
    );
    expect(await system?.executeCommand('app.sidebar.toggle')).toBe(false);
    act(() => bump());
    act(() => bump());
    expect(await system?.executeCommand('app.sidebar.toggle')).toBe(true);
    expect(seen).toEqual([2]);
  });

  it('fails outside a provider with the documented message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const quiet = (event: ErrorEvent) => event.preventDefault();
    window.addEventListener('error', quiet);
    expect(() => renderHook(() => useCommandSystem())).toThrow('useCommandSystem must be used inside CommandProvider');
    expect(() => renderHook(() => useCommandHandler('app.sidebar.toggle', { run: () => {} }))).toThrow(
      'useCommandSystem must be used inside CommandProvider',
    );
    window.removeEventListener('error', quiet);
    vi.mocked(console.error).mockRestore();
  });
});

describe('overrides and capture', () => {
  it('takes loaded overrides when present, keeps them when they turn absent, and replaces them on demand', () => {
    const first = { 'app.sidebar.toggle': ['KeyS'] };
    let props: { loadedOverrides?: ShortcutOverrides } = { loadedOverrides: first };
    const { result, rerender } = renderHook(() => useCommandSystem(), {
      wrapper: ({ children }) => (
        <CommandProvider activeModule="chat" preferencesOpen={false} loadedOverrides={props.loadedOverrides}>
          {children}
        </CommandProvider>
      ),
    });
    expect(result.current.overrides).toEqual(first);
    props = {};
    rerender();
    expect(result.current.overrides).toEqual(first);
    act(() => result.current.replaceOverrides({ 'app.theme.toggle': ['KeyT'] }));
    expect(result.current.overrides).toEqual({ 'app.theme.toggle': ['KeyT'] });
    props = { loadedOverrides: { 'app.chat.new': [] } };
    rerender();
    expect(result.current.overrides).toEqual({ 'app.chat.new': [] });
  });

  it('delivers keys to the capture callback, even with the preferences open, and nothing to the page', async () => {
    const captured: string[] = [];
    const ran: string[] = [];
    let system: CommandSystem | undefined;
    function Editor() {
      system = useCommandSystem();
      useCommandHandler('sounds.preview.playPause', { run: () => void ran.push('play') });
      return <div id="plain" />;
    }
    render(
      <CommandProvider activeModule="sound_library" preferencesOpen>
        <Editor />
      </CommandProvider>,
    );
    const onDocument = vi.fn();
    document.addEventListener('keydown', onDocument);
    act(() => system?.startCapture((event) => captured.push(event instanceof KeyboardEvent ? event.code : 'wheel')));
    expect(system?.capturing).toBe(true);
    const first = press('plain', { code: 'KeyQ' });
    press('plain', { code: 'KeyQ', repeat: true });
    press('plain', { code: 'KeyW', isComposing: true });
    const turn = wheel('plain', -1);
    act(() => system?.stopCapture());
    document.removeEventListener('keydown', onDocument);
    press('plain', { code: 'Space' });
    await settle();
    expect(captured).toEqual(['KeyQ', 'wheel']);
    expect(first.defaultPrevented && turn.defaultPrevented).toBe(true);
    expect(onDocument).not.toHaveBeenCalled();
    expect(system?.capturing).toBe(false);
    expect(ran).toEqual([]);
  });
});
