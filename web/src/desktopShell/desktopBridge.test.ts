import { afterEach, describe, expect, it, vi } from 'vitest';
import { openFileDialog, saveFileDialog } from '../design-shell/fileDialogs';
import { copyFilesToDirectory, writeTextFile } from './hostFileCommands';
import {
  closeCurrentWindow,
  emitToWindowByLabel,
  hideCurrentWindow,
  listenCurrentWindow,
  minimizeCurrentWindow,
  onCurrentWindowDragDrop,
  startDraggingCurrentWindow,
  toggleMaximizeCurrentWindow,
  type CurrentWindowDragDropEvent,
} from './currentWindow';
import { createFakeHostBridge, installFakeHostBridge, type FakeCommandHandler } from './fakeHostBridge.testkit';
import { desktopHostUnavailableMessage, isDesktopHost } from './hostBridge';
import {
  getShellStatus,
  openChatWindowCommand,
  replaceGlobalShortcuts,
  trayMenuAction,
  trayMenuReady,
  trayMenuSetHeight,
} from './nativeCommands';
import { openExternalUrl, revealInFileManager } from './opener';
import { openToolsInMainWindow } from './openToolsInMainWindow';
import { listenSidecarLifecycle } from './sidecarLifecycle';

let uninstall: (() => void) | undefined;
function withHost(handlers: Record<string, FakeCommandHandler> = {}, label = 'chat') {
  const host = createFakeHostBridge(handlers, label);
  uninstall = installFakeHostBridge(host);
  return host;
}
let restoreOpener: (() => void) | undefined;
function setOpener(opener: unknown) {
  const original = Object.getOwnPropertyDescriptor(window, 'opener');
  Object.defineProperty(window, 'opener', { value: opener, configurable: true, writable: true });
  restoreOpener = () => (original ? Object.defineProperty(window, 'opener', original) : delete (window as { opener?: unknown }).opener);
}
afterEach(() => {
  restoreOpener?.();
  restoreOpener = undefined;
  uninstall?.();
  uninstall = undefined;
  vi.restoreAllMocks();
});

const answerNull = () => null;

describe('command and plug-in wrappers', () => {
  const status = { tray: true, globalShortcut: 'Primary+Shift+KeyR', updater: 'ready', singleInstance: true };
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown> | undefined]>([
    ['getShellStatus', () => getShellStatus(), 'get_shell_status', undefined],
    ['replaceGlobalShortcuts', () => replaceGlobalShortcuts({ 'app.x': ['Primary+KeyK'] }), 'replace_global_shortcuts', { overrides: { 'app.x': ['Primary+KeyK'] } }],
    ['trayMenuReady', () => trayMenuReady(212.5), 'tray_menu_ready', { height: 212.5 }],
    ['trayMenuSetHeight', () => trayMenuSetHeight(300), 'tray_menu_set_height', { height: 300 }],
    ['trayMenuAction', () => trayMenuAction('playlist', '12', 'Rain'), 'tray_menu_action', { action: 'playlist', itemId: '12', itemLabel: 'Rain' }],
    ['openChatWindowCommand', () => openChatWindowCommand(), 'open_chat_window', undefined],
    ['openExternalUrl', () => openExternalUrl('https://example.org/a?b=1'), 'plugin:opener|open_url', { url: 'https://example.org/a?b=1' }],
    ['writeTextFile', () => writeTextFile('/tmp/a.qblearn', 'x\ny'), 'write_text_file', { path: '/tmp/a.qblearn', contents: 'x\ny' }],
    ['copyFilesToDirectory', () => copyFilesToDirectory('/dest', ['/a.wav', '/b.wav']), 'copy_files_to_directory', { destination: '/dest', paths: ['/a.wav', '/b.wav'] }],
  ])('%s calls its command once with exactly its keys and passes the result through', async (_name, call, command, args) => {
    const host = withHost({ [command]: () => status });
    await expect(call()).resolves.toBe(command === 'plugin:opener|open_url' ? undefined : status);
    expect(host.calls).toEqual([{ command, args }]);
  });

  it('passes the host error text through unchanged, as a plain string', async () => {
    withHost({
      get_shell_status: () => {
        throw 'FEEDBACK_UNAVAILABLE: not configured';
      },
    });
    await expect(getShellStatus()).rejects.toBe('FEEDBACK_UNAVAILABLE: not configured');
  });

  it.each<[string, string | string[], string[]]>([
    ['one path becomes a one-element list', '/s/a.wav', ['/s/a.wav']],
    ['a list is sent unchanged', ['/s/a.wav', '/s/b.wav'], ['/s/a.wav', '/s/b.wav']],
    ['an empty list is sent unchanged', [], []],
  ])('revealInFileManager: %s', async (_name, given, sent) => {
    const host = withHost({ 'plugin:opener|reveal_item_in_dir': answerNull });
    await revealInFileManager(given);
    expect(host.calls).toEqual([{ command: 'plugin:opener|reveal_item_in_dir', args: { paths: sent } }]);
    if (Array.isArray(given)) expect(host.calls[0]?.args?.paths).toBe(given);
  });

  it.each([
    ['openFileDialog', openFileDialog, 'plugin:dialog|open', ['/a.wav', '/b.wav']],
    ['saveFileDialog', saveFileDialog, 'plugin:dialog|save', null],
  ] as const)('%s freezes and sends the caller options, passing the choice through', async (_name, dialog, command, choice) => {
    const host = withHost({ [command]: () => choice });
    const options = { title: 'Add audio', filters: [{ name: 'Audio', extensions: ['wav'] }] };
    await expect(dialog(options)).resolves.toEqual(choice);
    expect(Object.isFrozen(options)).toBe(true);
    expect(host.calls).toEqual([{ command, args: { options } }]);
  });

  it('outside the desktop host every command wrapper rejects instead of throwing', async () => {
    expect(isDesktopHost()).toBe(false);
    for (const call of [getShellStatus, () => revealInFileManager('/a'), () => openFileDialog(), () => writeTextFile('/a', '')]) {
      const pending = call();
      await expect(pending).rejects.toThrow(desktopHostUnavailableMessage);
    }
  });
});

describe('window functions', () => {
  it.each<[string, () => Promise<void>, string]>([
    ['startDraggingCurrentWindow', startDraggingCurrentWindow, 'plugin:window|start_dragging'],
    ['minimizeCurrentWindow', minimizeCurrentWindow, 'plugin:window|minimize'],
    ['toggleMaximizeCurrentWindow', toggleMaximizeCurrentWindow, 'plugin:window|toggle_maximize'],
    ['closeCurrentWindow', closeCurrentWindow, 'plugin:window|close'],
    ['hideCurrentWindow', hideCurrentWindow, 'plugin:window|hide'],
  ])('%s acts on the calling page\'s window and throws at the call without the host', async (_name, action, command) => {
    expect(() => action()).toThrow(desktopHostUnavailableMessage);
    const host = withHost({ [command]: answerNull }, 'tray-menu');
    await expect(action()).resolves.toBeUndefined();
    expect(host.calls).toEqual([{ command, args: { label: 'tray-menu' } }]);
  });

  it('emitToWindowByLabel with an unknown label resolves false and emits nothing', async () => {
    const host = withHost({ 'plugin:window|get_all_windows': () => ['chat', 'tray-menu'] });
    await expect(emitToWindowByLabel('main', 'quillarby:add-to-chat', { chatId: 3 })).resolves.toBe(false);
    expect(host.calls.map((c) => c.command)).toEqual(['plugin:window|get_all_windows']);
  });

  it('emitToWindowByLabel emits to all windows, then un-minimises, shows and focuses the target', async () => {
    const host = withHost({
      'plugin:window|get_all_windows': () => ['main', 'chat'],
      'plugin:event|emit': answerNull,
      'plugin:window|unminimize': answerNull,
      'plugin:window|show': answerNull,
      'plugin:window|set_focus': answerNull,
    });
    await expect(emitToWindowByLabel('main', 'quillarby:add-to-chat', { chatId: 3 })).resolves.toBe(true);
    expect(host.calls).toEqual([
      { command: 'plugin:window|get_all_windows', args: undefined },
      { command: 'plugin:event|emit', args: { event: 'quillarby:add-to-chat', payload: { chatId: 3 } } },
      { command: 'plugin:window|unminimize', args: { label: 'main' } },
      { command: 'plugin:window|show', args: { label: 'main' } },
      { command: 'plugin:window|set_focus', args: { label: 'main' } },
    ]);
  });

  it('listenCurrentWindow subscribes until unsubscribed', async () => {
    expect(() => listenCurrentWindow('x', () => {})).toThrow(desktopHostUnavailableMessage);
    const host = withHost();
    const seen: unknown[] = [];
    const stop = await listenCurrentWindow('quillarby:open-tools', (payload) => seen.push(payload));
    host.emit('quillarby:open-tools', { a: 1 });
    stop();
    host.emit('quillarby:open-tools', { a: 2 });
    expect(seen).toEqual([{ a: 1 }]);
  });

  it('onCurrentWindowDragDrop maps the four host events and one call removes all subscriptions', async () => {
    const host = withHost();
    const seen: CurrentWindowDragDropEvent[] = [];
    const stop = await onCurrentWindowDragDrop((event) => seen.push(event));
    const position = { x: 640, y: 200 };
    host.emit('drag-enter', { paths: ['/a.wav'], position });
    host.emit('drag-over', { position });
    host.emit('drag-drop', { paths: ['/a.wav', '/b'], position });
    host.emit('drag-leave', null);
    expect(seen).toEqual([
      { type: 'enter', paths: ['/a.wav'], position },
      { type: 'over', position },
      { type: 'drop', paths: ['/a.wav', '/b'], position },
      { type: 'leave' },
    ]);
    stop();
    expect(['drag-enter', 'drag-over', 'drag-drop', 'drag-leave'].map((e) => host.listenerCount(e))).toEqual([0, 0, 0, 0]);
  });
});

describe('openToolsInMainWindow', () => {
  it('in a browser page without an opener throws and posts nothing', async () => {
    setOpener(null);
    await expect(openToolsInMainWindow()).rejects.toThrow('Main window unavailable');
  });

  it('in a browser page posts to the opener at the page\'s own origin and focuses it', async () => {
    const opener = { postMessage: vi.fn(), focus: vi.fn() };
    setOpener(opener);
    await openToolsInMainWindow();
    expect(opener.postMessage).toHaveBeenCalledWith({ type: 'quillarby:open-tools' }, window.location.origin);
    expect(opener.focus).toHaveBeenCalledOnce();
  });

  it.each([
    ['throws when no main window exists', ['chat'], 'Main window unavailable'],
    ['emits to the main window', ['main', 'chat'], undefined],
  ])('in the desktop host %s', async (_name, windows, failure) => {
    const host = withHost({
      'plugin:window|get_all_windows': () => windows,
      'plugin:event|emit': answerNull,
      'plugin:window|unminimize': answerNull,
      'plugin:window|show': answerNull,
      'plugin:window|set_focus': answerNull,
    });
    const opener = { postMessage: vi.fn(), focus: vi.fn() };
    setOpener(opener);
    if (failure) await expect(openToolsInMainWindow()).rejects.toThrow(failure);
    else await openToolsInMainWindow();
    expect(host.calls.some((c) => c.command === 'plugin:event|emit' && c.args?.event === 'quillarby:open-tools')).toBe(!failure);
    expect(opener.postMessage).not.toHaveBeenCalled();
  });
});

describe('listenSidecarLifecycle', () => {
  it('without the desktop host resolves with a function that does nothing', async () => {
    const stop = await listenSidecarLifecycle(() => expect.fail('no events in a browser'));
    expect(stop).toBeTypeOf('function');
    expect(() => stop()).not.toThrow();
  });

  it('relays ready and exited, ignoring payloads, until unsubscribed', async () => {
    const host = withHost();
    const seen: string[] = [];
    const stop = await listenSidecarLifecycle((event) => seen.push(event));
    host.emit('sidecar-ready', null);
    host.emit('sidecar-exited', 'exit code 9');
    stop();
    host.emit('sidecar-ready', null);
    expect(seen).toEqual(['ready', 'exited']);
    expect(host.listenerCount('sidecar-ready') + host.listenerCount('sidecar-exited')).toBe(0);
  });

  it('removes the first subscription when the second fails', async () => {
    const host = withHost();
    const listen = host.listen.bind(host);
    host.listen = (event, handler) => {
      if (event === 'sidecar-exited') throw 'event listening refused';
      return listen(event, handler);
    };
    await expect(listenSidecarLifecycle(() => {})).rejects.toBe('event listening refused');
    expect(host.listenerCount('sidecar-ready')).toBe(0);
  });
});
