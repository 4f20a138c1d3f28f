import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient, preferencesQueryKey, type SavePreferencesBody, type UserPreferences } from '../design-shell';
import { CommandProvider } from '../design-shell/commands/CommandProvider';
import { LanguageProvider, listenPageEvent, pageEvents } from '../desktopShell';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import type { PreferencesTab } from '../main/PreferencesOverlay';
import { DesignSettingsPanel } from './PreferencesPanel';

const sidecar = vi.hoisted(() => ({
  saves: [] as unknown[],
  failNextSave: false,
}));

vi.mock('../design-shell/chat/personalizationApi', () => ({
  fetchPersonalization: async () => ({ settings: { enabled: true, paused: false }, stats: { effectiveSelections: 0 } }),
  setPersonalizationEnabled: async (enabled: boolean) => ({ settings: { enabled, paused: !enabled }, stats: { effectiveSelections: 0 } }),
}));

vi.mock('../main/projectLibrary/projectLibraryApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../main/projectLibrary/projectLibraryApi')>()),
  fetchProjectLibrarySettings: async () => ({ roots: [], recursive: true, sortBy: 'modified_desc', watchFolder: false }),
}));

vi.mock('../design-shell/settingsClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../design-shell/settingsClient')>()),
  fetchPreferences: async () => stored,
  savePreferences: async (body: SavePreferencesBody) => {
    sidecar.saves.push(body);
    if (sidecar.failNextSave) {
      sidecar.failNextSave = false;
      throw new Error('save failed');
    }
    return { ...stored, shortcuts: body.shortcuts };
  },
}));

const stored: UserPreferences = { api: {}, bridge: { installed: false }, audio: {}, shortcuts: { version: 1, overrides: {} } };
const clients: QueryClient[] = [];
const stops: Array<() => void> = [];

beforeEach(() => {
  sidecar.saves = [];
  sidecar.failNextSave = false;
});

afterEach(() => {
  cleanup();
  stops.splice(0).forEach((stop) => stop());
  clients.splice(0).forEach((client) => client.clear());
  localStorage.clear();
});

function mount(props: { tab?: PreferencesTab; firstRun?: boolean } = {}) {
  const client = createQueryClient();
  client.setQueryData(preferencesQueryKey, stored);
  clients.push(client);
  const toasts: string[] = [];
  const events: string[] = [];
  stops.push(listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message))));
  stops.push(listenPageEvent(pageEvents.closePrefs, () => events.push('close')));
  stops.push(listenPageEvent(pageEvents.prefsDirtyChanged, ({ dirty }) => events.push(`dirty ${String(dirty)}`)));
  const view = render(
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <CommandProvider activeModule="sound_library" preferencesOpen>
          <div className="prefs-window-overlay">
            <DesignSettingsPanel tab={props.tab ?? 'shortcuts'} onTabChange={() => {}} firstRun={props.firstRun ?? false} />
          </div>
        </CommandProvider>
      </LanguageProvider>
    </QueryClientProvider>,
  );
  return { toasts, events, view };
}

// Generous waits: these render the whole command list and run Apply end to end.
const settled = { timeout: 10_000 };

const press = (init: KeyboardEventInit) => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })));

async function recordToggleChord(init: KeyboardEventInit) {
  const button = await screen.findByText('Ctrl+Shift+R', { selector: '[data-command="app.window.toggleVisibility"] .shortcut-key' }, settled);
  fireEvent.click(button);
  press(init);
}

const shortcutsTab = () => screen.getByRole('button', { name: /Shortcuts/ });
const applyButton = () => screen.getByRole('button', { name: 'Apply' });

describe('preferences panel', { timeout: 60_000 }, () => {
  it('marks the changed tab, replaces the hot key before saving and clears the mark after Apply', async () => {
    const calls: string[] = [];
    stops.push(
      installFakeHostBridge(
        createFakeHostBridge({
          replace_global_shortcuts: (args) => {
            calls.push(JSON.stringify(args));
            return { tray: true, globalShortcut: 'Alt+KeyK', updater: '', singleInstance: true };
          },
        }),
      ),
    );
    const { toasts, events } = mount();
    expect(applyButton()).toHaveProperty('disabled', true);
    await recordToggleChord({ key: 'k', code: 'KeyK', altKey: true });
    expect(shortcutsTab().textContent).toContain('•');
    expect(events).toContain('dirty true');
    fireEvent.click(applyButton());
    await vi.waitFor(() => expect(toasts).toEqual(['Preferences saved']), settled);
    expect(calls).toEqual([JSON.stringify({ overrides: { 'app.window.toggleVisibility': ['Alt+KeyK'] } })]);
    expect(sidecar.saves).toHaveLength(1);
    expect(shortcutsTab().textContent).not.toContain('•');
  });

  it('puts the hot key back after a failed save and keeps the tab marked', async () => {
    const calls: unknown[] = [];
    stops.push(installFakeHostBridge(createFakeHostBridge({ replace_global_shortcuts: (args) => void calls.push(args) })));
    sidecar.failNextSave = true;
    const { toasts } = mount();
    await recordToggleChord({ key: 'k', code: 'KeyK', altKey: true });
    fireEvent.click(applyButton());
    await vi.waitFor(() => expect(toasts.at(-1)).toBe('Some settings were not saved: Preferences'), settled);
    expect(calls).toEqual([{ overrides: { 'app.window.toggleVisibility': ['Alt+KeyK'] } }, { overrides: {} }]);
    expect(shortcutsTab().textContent).toContain('•');
  });

  it('saves nothing when the host refuses the hot key', async () => {
    stops.push(
      installFakeHostBridge(
        createFakeHostBridge({
          replace_global_shortcuts: () => {
            throw 'Unable to register global shortcut: taken';
          },
        }),
      ),
    );
    const { toasts } = mount();
    await recordToggleChord({ key: 'k', code: 'KeyK', altKey: true });
    fireEvent.click(applyButton());
    await vi.waitFor(() => expect(toasts.at(-1)).toBe('Failed to save preferences.'), settled);
    expect(sidecar.saves).toEqual([]);
    expect(shortcutsTab().textContent).toContain('•');
  });

  it('in first-run mode shows the Bridge welcome and closes with its own button', async () => {
    const { events, view } = mount({ tab: 'bridge', firstRun: true });
    expect(screen.getByRole('heading', { name: 'Set up REAPER Bridge' })).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(view.container.querySelector('.ds-settings-page.bridge-setup-page')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Set up later' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close preferences' }));
    expect(events.filter((event) => event === 'close')).toHaveLength(2);
  });

  it('in first-run mode offers only the Bridge deployment, with the focus on its button', async () => {
    mount({ tab: 'general', firstRun: true });
    const deploy = screen.getByRole('button', { name: 'Connect REAPER' });
    expect(document.activeElement).toBe(deploy);
    expect(screen.queryByRole('button', { name: 'Light' })).toBeNull();
  });

  it('announces it is no longer dirty and undoes previews when it closes', async () => {
    stops.push(installFakeHostBridge(createFakeHostBridge({ replace_global_shortcuts: () => ({}) })));
    const themes: unknown[] = [];
    stops.push(listenPageEvent(pageEvents.setTheme, (payload) => themes.push(payload)));
    const { events, view } = mount();
    await recordToggleChord({ key: 'k', code: 'KeyK', altKey: true });
    view.unmount();
    expect(events.at(-1)).toBe('dirty false');
    expect(themes).toEqual([{ theme: 'dark', persist: false }]);
  });
});
