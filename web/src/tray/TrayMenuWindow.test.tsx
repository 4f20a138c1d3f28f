import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../desktopShell';
import type { AssetsSummary } from '../desktopShell/assetsSummary';
import { createFakeHostBridge, installFakeHostBridge, type FakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import { readTrayRecent, recordTrayRecent } from '../trayMenuData';
import { TrayMenuWindow } from './TrayMenuWindow';

const summaryAnswer = vi.hoisted(() => ({ next: (): Promise<unknown> => Promise.resolve(null) }));
vi.mock('../desktopShell/assetsSummary', () => ({ fetchAssetsSummary: () => summaryAnswer.next() }));

const stamp = (minute: number) => `2026-03-01T10:${String(minute).padStart(2, '0')}:00.000Z`;
const summary = (parts: Partial<AssetsSummary> = {}): AssetsSummary => ({ chats: [], playlists: [], folders: [], pins: [], sidebar_order: [], ...parts });
const chats = (count: number) =>
  Array.from({ length: count }, (_, index) => ({
    id: index + 1, title: `Chat ${index + 1}`, message_count: 2, folder_id: null, last_opened_at: stamp(59 - index), updated_at: null, created_at: null,
  }));

let bridge: FakeHostBridge;
let uninstall: () => void;
let actionFails = false;

beforeEach(() => {
  actionFails = false;
  summaryAnswer.next = () => Promise.resolve(summary());
  bridge = createFakeHostBridge(
    {
      tray_menu_ready: () => null,
      tray_menu_set_height: () => null,
      tray_menu_action: () => {
        if (actionFails) throw 'Invalid tray menu action';
        return null;
      },
      'plugin:window|hide': () => null,
    },
    'tray-menu',
  );
  uninstall = installFakeHostBridge(bridge);
});

afterEach(() => {
  cleanup();
  uninstall();
  localStorage.clear();
});

const commands = () => bridge.calls.map((call) => call.command);
const trayCalls = (command: string) => bridge.calls.filter((call) => call.command === command).map((call) => call.args);

async function renderTray() {
  render(
    <LanguageProvider>
      <TrayMenuWindow />
    </LanguageProvider>,
  );
  await waitFor(() => expect(commands()).toContain('tray_menu_ready'));
}

const open = () => act(() => bridge.emit('tray-menu-open'));

describe('tray menu page', () => {
  it('reports ready once after the first load, then height changes on every opening', async () => {
    await renderTray();
    expect(trayCalls('tray_menu_ready')).toEqual([{ height: 0 }]);
    const before = trayCalls('tray_menu_set_height').length;
    open();
    await waitFor(() => expect(trayCalls('tray_menu_set_height').length).toBeGreaterThan(before));
    expect(trayCalls('tray_menu_ready')).toHaveLength(1);
    expect(screen.getByRole('navigation', { name: 'Quillarby tray menu' }).className).toBe('tray-menu tray-visible');
  });

  it('sends its ready report even after a failed first load', async () => {
    summaryAnswer.next = () => Promise.reject(new Error('offline'));
    await renderTray();
    expect(await screen.findByRole('button', { name: 'Could not load items. Retry' })).toBeTruthy();
    expect(trayCalls('tray_menu_ready')).toHaveLength(1);
  });

  it('shows the load failure row after a failed ready report and reports again with set-height', async () => {
    uninstall();
    bridge = createFakeHostBridge({ tray_menu_ready: () => { throw 'no window'; }, tray_menu_set_height: () => null }, 'tray-menu');
    uninstall = installFakeHostBridge(bridge);
    await renderTray();
    expect(await screen.findByRole('button', { name: 'Could not load items. Retry' })).toBeTruthy();
    await waitFor(() => expect(trayCalls('tray_menu_set_height')).toHaveLength(1));
    expect(trayCalls('tray_menu_ready')).toHaveLength(1);
  });

  it('keeps the previous rows when a reload fails', async () => {
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(2) }));
    await renderTray();
    await screen.findByText('Chat 2');
    summaryAnswer.next = () => Promise.reject(new Error('offline'));
    open();
    expect(await screen.findByRole('button', { name: 'Could not load items. Retry' })).toBeTruthy();
    expect(screen.getByText('Chat 2')).toBeTruthy();
  });

  it('shows the empty lines and no loading line when nothing is pinned or recent', async () => {
    await renderTray();
    expect(screen.getByText('Nothing pinned')).toBeTruthy();
    expect(screen.getByText('No recent items')).toBeTruthy();
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it.each([
    ['without pins', { pins: undefined }],
    ['without chats', { chats: undefined }],
  ])('shows the load failure row for a summary %s and reloads from it', async (_, broken) => {
    summaryAnswer.next = () => Promise.resolve({ ...summary(), ...broken });
    await renderTray();
    const retry = await screen.findByRole('button', { name: 'Could not load items. Retry' });
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(1) }));
    fireEvent.click(retry);
    expect(await screen.findByRole('button', { name: /Chat 1/ })).toBeTruthy();
    expect(screen.queryByText('Could not load items. Retry')).toBeNull();
  });

  it.each([
    [3, false],
    [4, true],
  ])('with %i recent items shows the first 3 and a More row: %s', async (count, more) => {
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(count) }));
    await renderTray();
    await screen.findByText('Chat 1');
    expect(document.querySelectorAll('.tray-session')).toHaveLength(3);
    expect(screen.queryByRole('button', { name: /More/ }) !== null).toBe(more);
  });

  it('expands the recent list, returns with the back row, and starts collapsed on the next opening', async () => {
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(12), pins: [{ item_type: 'chat', item_id: 12 }] }));
    await renderTray();
    fireEvent.click(await screen.findByRole('button', { name: 'More' }));
    expect(document.querySelectorAll('.tray-list .tray-session')).toHaveLength(11);
    expect(screen.queryByText('Pinned')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '‹ Recent' }));
    expect(screen.getByText('Pinned')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'More' }));
    open();
    await waitFor(() => expect(screen.getByText('Pinned')).toBeTruthy());
  });

  it('sends a chosen row with its kind, id text and untranslated label, then records it', async () => {
    localStorage.setItem('quillarby.designShell.lang', 'zh');
    recordTrayRecent('module', 'tools', Date.parse(stamp(59)) + 1);
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(1) }));
    await renderTray();
    fireEvent.click(await screen.findByRole('button', { name: '工具 页面' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Chat 1 对话' }));
    await waitFor(() => expect(trayCalls('tray_menu_action')).toHaveLength(2));
    expect(trayCalls('tray_menu_action')).toEqual([
      { action: 'module', itemId: 'tools', itemLabel: 'tools' },
      { action: 'chat', itemId: '1', itemLabel: 'Chat 1' },
    ]);
    await waitFor(() => expect(readTrayRecent().map((entry) => `${entry.kind}:${entry.id}`)).toEqual(['chat:1', 'module:tools']));
  });

  it('shows the retry text for a failed action and records nothing', async () => {
    actionFails = true;
    summaryAnswer.next = () => Promise.resolve(summary({ chats: chats(1) }));
    await renderTray();
    fireEvent.click(await screen.findByRole('button', { name: 'Chat 1 Chat' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Action failed. Try again.');
    expect(readTrayRecent()).toEqual([]);
  });

  it.each([
    ['New Chat', 'new-chat'],
    ['Open Plugins', 'plugins'],
    ['Check for Update', 'check-update'],
    ['Send feedback', 'feedback'],
    ['Exit', 'exit'],
  ])('"%s" runs %s without an item', async (name, action) => {
    await renderTray();
    fireEvent.click(screen.getByRole('button', { name }));
    await waitFor(() => expect(trayCalls('tray_menu_action')).toEqual([{ action, itemId: null, itemLabel: null }]));
  });

  it('hides on Escape without a tray command', async () => {
    await renderTray();
    open();
    const before = bridge.calls.length;
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(commands().slice(before)).toContain('plugin:window|hide'));
    expect(commands().slice(before).filter((command) => command.startsWith('tray_menu_action'))).toEqual([]);
    expect(screen.getByRole('navigation').className).toBe('tray-menu');
  });
});

describe('tray update rows', () => {
  const announce = (value: unknown) => {
    const channel = new BroadcastChannel('quillarby:updates-ui');
    channel.postMessage({ type: 'status', value });
    channel.close();
  };

  it.each([
    [{ phase: 'available', version: '0.1.8.01b' }, 'Download and install（0.1.8.01b）', true, 'updates', false],
    [{ phase: 'error' }, 'Update failed. Retry', true, 'check-update', false],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 42 }, 'Downloading（0.1.8.01b） 42%', false, null, true],
    [{ phase: 'checking' }, 'Checking for updates…', false, null, true],
    [{ phase: 'current', version: '0.1.7.02b' }, 'You are up to date · 0.1.7.02b', false, null, false],
  ] as const)('mirrors %j', async (status, text, enabled, action, checkDisabled) => {
    await renderTray();
    await act(async () => announce(status));
    const row = await screen.findByRole('button', { name: text });
    expect(row.className).toBe(`tray-row tray-update-status is-${status.phase}`);
    expect((row as HTMLButtonElement).disabled).toBe(!enabled);
    expect((screen.getByRole('button', { name: 'Check for Update' }) as HTMLButtonElement).disabled).toBe(checkDisabled);
    fireEvent.click(row);
    if (action) await waitFor(() => expect(trayCalls('tray_menu_action')).toEqual([{ action, itemId: null, itemLabel: null }]));
    else expect(trayCalls('tray_menu_action')).toEqual([]);
  });

  it('reads in Chinese', async () => {
    localStorage.setItem('quillarby.designShell.lang', 'zh');
    await renderTray();
    await act(async () => announce({ phase: 'downloading', version: '0.1.8.01b', progress: 42 }));
    expect(await screen.findByRole('button', { name: '正在下载（0.1.8.01b） 42%' })).toBeTruthy();
    expect(screen.getByText('置顶')).toBeTruthy();
    expect(screen.getByRole('navigation', { name: 'Quillarby 托盘菜单' })).toBeTruthy();
  });
});
