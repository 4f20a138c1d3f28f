import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient, preferencesQueryKey, type UserPreferences } from '../design-shell';
import { LanguageProvider } from '../desktopShell';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import { AppRoot } from './AppRoot';
import type { SidecarHealthDependencies } from './sidecarHealthMonitor';
import { bridgeSetupDismissedStorageKey } from './usePreferencesOverlay';
import { activeModuleStorageKey } from './moduleIds';

// Every query client a test made. A client left alive keeps its failed queries retrying, and their
// error toasts would land in whatever test runs a second later.
const queryClients: QueryClient[] = [];

afterEach(() => {
  cleanup();
  queryClients.splice(0).forEach((client) => client.clear());
  localStorage.clear();
  window.history.replaceState(null, '', '/');
  vi.useRealTimers();
});

/** Health dependencies whose /health answer the test controls. */
function healthDeps(answer: { ok: boolean; ready: boolean }): SidecarHealthDependencies {
  return {
    ensureEndpoint: async () => ({}),
    fetchHealth: async () => ({ ok: answer.ok, bridge: { ready: answer.ready, status: answer.ready ? 'connected' : 'not_installed' } }),
    fetchAiHealth: async () => ({ ready: false, status: 'not_configured' }),
    resetEndpoint: () => {},
    listenLifecycle: async () => () => {},
  };
}

const storedPreferences: UserPreferences = { api: {}, bridge: {}, audio: {} };

/** The root with its stored preferences already loaded, so that no preferences request can fail into a toast. */
function renderRoot(deps: SidecarHealthDependencies) {
  const client = createQueryClient();
  client.setQueryData(preferencesQueryKey, storedPreferences);
  queryClients.push(client);
  return render(
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <AppRoot healthDependencies={deps} />
      </LanguageProvider>
    </QueryClientProvider>,
  );
}

const activeModule = () => document.querySelector('.ds-module-cache')?.getAttribute('data-active-module');

describe('app root', () => {
  beforeEach(() => localStorage.setItem(bridgeSetupDismissedStorageKey, 'true'));

  it('opens the stored module, switches by navigation and walks back and forward', async () => {
    localStorage.setItem(activeModuleStorageKey, 'plugins');
    renderRoot(healthDeps({ ok: true, ready: true }));
    expect(activeModule()).toBe('plugins');
    expect(document.querySelectorAll('.ds-module-frame[hidden]')).toHaveLength(4);
    const back = screen.getByRole('button', { name: 'Back' }) as HTMLButtonElement;
    expect(back.disabled).toBe(true);

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Tools' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Tools' })));
    expect(activeModule()).toBe('tools');
    expect(localStorage.getItem(activeModuleStorageKey)).toBe('tools');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Projects' })));
    await act(async () => fireEvent.click(back));
    expect(activeModule()).toBe('tools');
    await act(async () => fireEvent.click(back));
    expect(activeModule()).toBe('plugins');
    expect(back.disabled).toBe(true);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Forward' })));
    expect(activeModule()).toBe('tools');
  });

  it('toggles the sidebar as a history step and auto-play from the app menu', async () => {
    renderRoot(healthDeps({ ok: true, ready: true }));
    const shell = () => document.querySelector('.design-shell');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Toggle sidebar' })));
    expect(shell()?.classList.contains('sidebar-closed')).toBe(true);
    expect(JSON.parse(localStorage.getItem('quillarby.designShell.sidebarState') ?? '{}')).toEqual({ open: false, width: 274 });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Back' })));
    expect(shell()?.classList.contains('sidebar-closed')).toBe(false);

    expect(localStorage.getItem('quillarby.designShell.autoPlay')).toBe('true');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Open menu' })));
    await act(async () => fireEvent.click(screen.getByRole('menuitemcheckbox', { name: /Auto Play/ })));
    expect(localStorage.getItem('quillarby.designShell.autoPlay')).toBe('false');
    expect(screen.getByRole('menuitemcheckbox', { name: /Auto Play/ }).getAttribute('aria-checked')).toBe('false');
  });

  it('draws the footer from the health answers', async () => {
    renderRoot(healthDeps({ ok: true, ready: false }));
    const dot = (light: string) => document.querySelector(`.ds-runtime-dot[data-light="${light}"]`);
    expect(dot('bridge')?.className).toBe('ds-runtime-dot waiting');
    expect(dot('bridge')?.getAttribute('title')).toBe('Bridge: checking');
    await act(async () => {});
    expect(dot('bridge')?.className).toBe('ds-runtime-dot error');
    expect(dot('bridge')?.getAttribute('title')).toBe('Bridge: not_installed');
    expect(dot('api')?.className).toBe('ds-runtime-dot error');
    expect(dot('api')?.getAttribute('title')).toBe('API: not_configured');
  });

  it('opens the Bridge setup once on the first healthy answer and remembers its closing', async () => {
    localStorage.removeItem(bridgeSetupDismissedStorageKey);
    renderRoot(healthDeps({ ok: true, ready: false }));
    await act(async () => {});
    const overlay = document.querySelector('.prefs-window-overlay');
    expect(overlay?.getAttribute('aria-label')).toBe('Set up REAPER Bridge');
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(document.querySelector('.prefs-window-overlay')).toBeNull();
    expect(localStorage.getItem(bridgeSetupDismissedStorageKey)).toBe('true');
  });

  it('asks before discarding unapplied preference changes', async () => {
    renderRoot(healthDeps({ ok: true, ready: true }));
    await act(async () => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await act(async () => window.dispatchEvent(new CustomEvent('quillarby:prefs-dirty-changed', { detail: { dirty: true } })));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(confirm).toHaveBeenCalledWith('放弃未应用的更改？\nDiscard unapplied changes?');
    expect(document.querySelector('.prefs-window-overlay')).not.toBeNull();
    confirm.mockReturnValue(true);
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }));
    expect(document.querySelector('.prefs-window-overlay')).toBeNull();
  });

  it('takes add-to-chat requests only from its own origin and with a positive id', async () => {
    localStorage.setItem(activeModuleStorageKey, 'tools');
    renderRoot(healthDeps({ ok: true, ready: true }));
    const opened: unknown[] = [];
    const onOpenChat = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener('quillarby:open-chat', onOpenChat);
    const post = (data: unknown, origin = window.location.origin) => act(async () => window.dispatchEvent(new MessageEvent('message', { data, origin })));
    await post({ type: 'quillarby:add-to-chat', chatId: 0 });
    await post({ type: 'quillarby:add-to-chat', chatId: 'x' });
    await post({ type: 'quillarby:add-to-chat', chatId: 7 }, 'https://elsewhere.example');
    expect(activeModule()).toBe('tools');
    await post({ type: 'quillarby:add-to-chat', chatId: '7' });
    expect(activeModule()).toBe('chat');
    expect(opened).toEqual([{ chatId: 7 }]);
    window.removeEventListener('quillarby:open-chat', onOpenChat);
  });

  it('takes add-to-chat and open-tools requests as host events in the desktop host', async () => {
    localStorage.setItem(activeModuleStorageKey, 'plugins');
    const bridge = createFakeHostBridge();
    const remove = installFakeHostBridge(bridge);
    const opened: unknown[] = [];
    const onOpenChat = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener('quillarby:open-chat', onOpenChat);
    try {
      renderRoot(healthDeps({ ok: true, ready: true }));
      await act(async () => {});
      await act(async () => bridge.emit('quillarby:open-tools', {}));
      expect(activeModule()).toBe('tools');
      await act(async () => bridge.emit('quillarby:add-to-chat', { chatId: -1 }));
      await act(async () => bridge.emit('quillarby:add-to-chat', null));
      expect(activeModule()).toBe('tools');
      await act(async () => bridge.emit('quillarby:add-to-chat', { chatId: 4 }));
      expect(activeModule()).toBe('chat');
      expect(opened).toEqual([{ chatId: 4 }]);
      cleanup();
      expect(bridge.listenerCount('quillarby:add-to-chat') + bridge.listenerCount('quillarby:open-tools')).toBe(0);
    } finally {
      window.removeEventListener('quillarby:open-chat', onOpenChat);
      remove();
    }
  });

  it('routes tray actions in the desktop host and shows a toast for window buttons in a browser', async () => {
    renderRoot(healthDeps({ ok: true, ready: true }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Minimize window' })));
    expect(document.querySelector('.ds-toast')?.textContent).toBe('Window controls are available in the desktop app.');
    cleanup();

    const bridge = createFakeHostBridge({ 'plugin:window|minimize': () => null });
    const remove = installFakeHostBridge(bridge);
    try {
      renderRoot(healthDeps({ ok: true, ready: true }));
      await act(async () => {});
      expect(bridge.listenerCount('tray-menu-action')).toBe(1);
      await act(async () => bridge.emit('tray-menu-action', { action: 'module', itemId: 'project_library', itemLabel: null }));
      expect(activeModule()).toBe('project_library');
      await act(async () => bridge.emit('tray-menu-action', { action: 'feedback', itemId: null, itemLabel: null }));
      expect(screen.getByRole('dialog', { name: 'Send Feedback' })).toBeDefined();
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Minimize window' })));
      // The chat module, the UCS panel and the sound library read the sidecar in the background, so
      // other calls may come after the minimize.
      expect(bridge.calls.filter((call) => call.command === 'plugin:window|minimize')).toEqual([{ command: 'plugin:window|minimize', args: { label: 'main' } }]);
      cleanup();
      expect(bridge.listenerCount('tray-menu-action')).toBe(0);
    } finally {
      remove();
    }
  });
});
