import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  absentProjectLibrarySource,
  accentCssVariables,
  appearanceStorageKey,
  createQueryClient,
  PreferencesHostProvider,
  preferencesQueryKey,
  readAppearance,
  type PreferencesHost,
  type ProjectLibrarySource,
  type SavePreferencesBody,
  type UserPreferences,
} from '../design-shell';
import { CommandProvider } from '../design-shell/commands/CommandProvider';
import { LanguageProvider, listenPageEvent, pageEvents, useLang } from '../desktopShell';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import type { PreferencesTab } from '../design-shell';
import { DesignSettingsPanel } from './PreferencesPanel';

const sidecar = vi.hoisted(() => ({
  saves: [] as unknown[],
  failNextSave: false,
  learningFailure: null as Error | null,
}));

vi.mock('../design-shell/chat/personalizationApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../design-shell/chat/personalizationApi')>()),
  fetchPersonalization: async () => {
    if (sidecar.learningFailure) throw sidecar.learningFailure;
    return { settings: { enabled: true, paused: false }, stats: { effectiveSelections: 0 } };
  },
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
  sidecar.learningFailure = null;
});

afterEach(() => {
  cleanup();
  stops.splice(0).forEach((stop) => stop());
  clients.splice(0).forEach((client) => client.clear());
  localStorage.clear();
  document.querySelectorAll('.design-shell').forEach((element) => element.remove());
});

const defaultHost: PreferencesHost = { useProjectLibrarySource: () => absentProjectLibrarySource, PluginSettingsEditor: null };

/** The panel over its overlay, with the providers the workbench gives it. */
function panelTree(client: QueryClient, host: PreferencesHost, tab: PreferencesTab, firstRun: boolean) {
  return (
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <CommandProvider activeModule="sound_library" preferencesOpen>
          <PreferencesHostProvider value={host}>
            <div className="prefs-window-overlay">
              <DesignSettingsPanel tab={tab} onTabChange={() => {}} firstRun={firstRun} />
            </div>
          </PreferencesHostProvider>
        </CommandProvider>
      </LanguageProvider>
    </QueryClientProvider>
  );
}

function mount(props: { tab?: PreferencesTab; firstRun?: boolean; host?: PreferencesHost } = {}) {
  const client = createQueryClient();
  client.setQueryData(preferencesQueryKey, stored);
  clients.push(client);
  const toasts: string[] = [];
  const events: string[] = [];
  stops.push(listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message))));
  stops.push(listenPageEvent(pageEvents.closePrefs, () => events.push('close')));
  stops.push(listenPageEvent(pageEvents.prefsDirtyChanged, ({ dirty }) => events.push(`dirty ${String(dirty)}`)));
  const host = props.host ?? defaultHost;
  const firstRun = props.firstRun ?? false;
  const view = render(panelTree(client, host, props.tab ?? 'shortcuts', firstRun));
  /** The app root showing another tab. */
  const showTab = (tab: PreferencesTab) => view.rerender(panelTree(client, host, tab, firstRun));
  return { toasts, events, view, showTab };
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
    await vi.waitFor(() => expect(toasts.at(-1)).toBe('Some settings were not saved: Preferences (save failed)'), settled);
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

describe('preferences panel state', { timeout: 60_000 }, () => {
  /** The workbench as it stands with a stored light theme and a chosen accent. */
  function lightWorkbench(accent: string) {
    localStorage.setItem(appearanceStorageKey, JSON.stringify({ theme: 'light', accent, density: 'roomy' }));
    const shell = document.createElement('main');
    shell.className = 'design-shell';
    shell.setAttribute('data-theme', 'light');
    for (const [name, value] of Object.entries(accentCssVariables(accent))) shell.style.setProperty(name, value);
    document.body.append(shell);
  }
  const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

  it('keeps a stored light theme and a chosen accent through opening, closing and applying', async () => {
    const accent = '#5a86c8';
    lightWorkbench(accent);
    const previews: unknown[] = [];
    stops.push(listenPageEvent(pageEvents.setTheme, (payload) => previews.push(payload)));
    stops.push(listenPageEvent(pageEvents.setAccent, (payload) => previews.push(payload)));
    const first = mount({ tab: 'general' });
    await vi.waitFor(() => expect(applyButton()).toBeTruthy(), settled);
    expect(pressed('Light')).toBe('true');
    const overlay = first.view.container.querySelector<HTMLElement>('.prefs-window-overlay');
    expect(overlay?.style.getPropertyValue('--ds-accent')).toBe(accent);
    await vi.waitFor(() => expect(screen.getByRole('region', { name: 'Preferences' }).getAttribute('aria-busy')).toBe('false'), settled);
    first.view.unmount();
    expect(previews).toEqual([
      { theme: 'light', persist: false },
      { accent, persist: false },
    ]);

    const second = mount({ tab: 'general' });
    await vi.waitFor(() => expect(screen.getByRole('region', { name: 'Preferences' }).getAttribute('aria-busy')).toBe('false'), settled);
    expect(pressed('Light')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Compact' }));
    fireEvent.click(applyButton());
    await vi.waitFor(() => expect(second.toasts).toEqual(['Preferences saved']), settled);
    expect(readAppearance()).toEqual({ theme: 'light', accent, density: 'compact' });
  });

  it('after a cleared key is applied, the AI tab is saved and closing asks nothing', async () => {
    const { toasts, events } = mount({ tab: 'ai' });
    const aiTab = () => within(screen.getByRole('navigation', { name: 'Preference sections' })).getByRole('button', { name: /AI/ });
    fireEvent.click(await screen.findByRole('button', { name: 'Clear key' }, settled));
    expect(aiTab().textContent).toContain('•');
    fireEvent.click(applyButton());
    await vi.waitFor(() => expect(toasts).toEqual(['Preferences saved']), settled);
    expect(sidecar.saves).toMatchObject([{ api: { apiKey: null } }]);
    expect(aiTab().textContent).not.toContain('•');
    expect(events.at(-1)).toBe('dirty false');
  });

  it('toasts a failed load of the sound-learning data', async () => {
    sidecar.learningFailure = new Error('Personalization store unavailable.');
    const { toasts } = mount({ tab: 'learning' });
    await vi.waitFor(() => expect(toasts).toContain('Personalization store unavailable.'), settled);
  });

  it('shows a failed project-library read with Retry, keeps the other tabs usable and reads the roots on Retry', async () => {
    let source: Pick<ProjectLibrarySource, 'settings' | 'error'> = { settings: null, error: 'Project library unavailable.' };
    const reloads = vi.fn();
    const listeners = new Set<() => void>();
    const subscribe = (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    };
    const host: PreferencesHost = {
      useProjectLibrarySource: () => ({
        ...useSyncExternalStore(subscribe, () => source),
        ready: true,
        reload: reloads,
        save: async (saved) => saved,
        scan: async () => undefined,
      }),
      PluginSettingsEditor: null,
    };
    const change = (next: typeof source) =>
      act(() => {
        source = next;
        listeners.forEach((listener) => listener());
      });
    const { showTab } = mount({ tab: 'library', host });
    await vi.waitFor(() => expect(screen.getByRole('region', { name: 'Preferences' }).getAttribute('aria-busy')).toBe('false'), settled);
    expect(screen.getByRole('alert').textContent).toBe('The project library settings could not be read. Project library unavailable.');
    expect(screen.queryByText('Loading...')).toBeNull();

    // Another tab can be changed and applied meanwhile; nothing is saved for the library.
    showTab('pet');
    fireEvent.change(screen.getByPlaceholderText('Pippet'), { target: { value: 'Pip' } });
    expect((applyButton() as HTMLButtonElement).disabled).toBe(false);

    showTab('library');
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(reloads).toHaveBeenCalledTimes(1);
    change({ settings: null, error: null });
    expect(screen.getByText('Loading...')).toBeTruthy();
    change({ settings: { roots: ['/projects/film'], recursive: true, sortBy: 'modified_desc', watchFolder: false }, error: null });
    await vi.waitFor(() => expect(screen.getByText('/projects/film')).toBeTruthy(), settled);
    // The roots read are the baseline: only the pet tab is changed.
    const marked = within(screen.getByRole('navigation', { name: 'Preference sections' }))
      .getAllByRole('button')
      .filter((button) => button.textContent?.includes('•'))
      .map((button) => button.textContent);
    expect(marked).toEqual(['Pet Dialog•']);
  });

  it('undoes previews made before its data arrived when it closes', async () => {
    const previews: unknown[] = [];
    for (const name of [pageEvents.setTheme, pageEvents.setAccent, pageEvents.setDensity]) stops.push(listenPageEvent(name, (payload) => previews.push(payload)));
    // The project library never answers: no baseline is built.
    const host: PreferencesHost = {
      useProjectLibrarySource: () => ({ settings: null, ready: false, error: null, reload: () => {}, save: async (saved) => saved, scan: async () => undefined }),
      PluginSettingsEditor: null,
    };
    const client = createQueryClient();
    client.setQueryData(preferencesQueryKey, stored);
    clients.push(client);
    function LangShown() {
      return <span data-testid="lang">{useLang().lang}</span>;
    }
    const page = (open: boolean) => (
      <QueryClientProvider client={client}>
        <LanguageProvider>
          <LangShown />
          <CommandProvider activeModule="sound_library" preferencesOpen>
            <PreferencesHostProvider value={host}>
              <div className="prefs-window-overlay">{open && <DesignSettingsPanel tab="general" onTabChange={() => {}} firstRun={false} />}</div>
            </PreferencesHostProvider>
          </CommandProvider>
        </LanguageProvider>
      </QueryClientProvider>
    );
    const view = render(page(true));
    fireEvent.click(screen.getByRole('button', { name: 'Light' }));
    fireEvent.click(screen.getByRole('button', { name: 'Compact' }));
    fireEvent.click(screen.getByRole('button', { name: 'Accent 3' }));
    fireEvent.click(screen.getByRole('button', { name: '中文' }));
    expect(screen.getByTestId('lang').textContent).toBe('zh');
    expect(screen.getByRole('region', { name: '偏好设置' }).getAttribute('aria-busy')).toBe('true');
    previews.length = 0;
    view.rerender(page(false));
    expect(previews).toEqual([
      { theme: 'dark', persist: false },
      { accent: null, persist: false },
      { density: 'roomy', persist: false },
    ]);
    expect(screen.getByTestId('lang').textContent).toBe('en');
  });
});
