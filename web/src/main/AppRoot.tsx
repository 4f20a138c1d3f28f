// The main window's root: which module is shown, the Back/Forward history, the preferences overlay
// with its first-run Bridge setup, and the requests other windows send to the main window.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  emptyNavigationHistory,
  globalNavigationEventName,
  navigationEntryFromEvent,
  normalizeAccent,
  PreferencesCommandProvider,
  pushNavigationEntry,
  readAppearance,
  recordNavigation,
  registerNavigationScope,
  walkNavigationHistory,
  type NavigationDirection,
  type NavigationHistory,
  type Theme,
} from '../design-shell';
import { isDesktopHost, listenCurrentWindow, readLocalStorage, writeLocalStorage } from '../desktopShell';
import { ModuleCache } from './ModuleCache';
import { isPreferencesTab, PreferencesOverlay, type PreferencesTab } from './PreferencesOverlay';
import type { SidecarHealthDependencies } from './sidecarHealthMonitor';
import { scheduleStartupLoaderRemoval } from './startupLoader';
import { useBlurAfterPointerClick } from './useBlurAfterPointerClick';
import { useSidecarHealth } from './useSidecarHealth';
import { WorkbenchChrome } from './WorkbenchChrome';
import { activeModuleStorageKey, isModuleId, readFirstModule, type ModuleId } from './workbenchModules';

export const bridgeSetupDismissedStorageKey = 'quillarby.bridgeSetup.dismissed';
export const discardChangesQuestion = '放弃未应用的更改？\nDiscard unapplied changes?';

const detailOf = (event: Event) => ((event as CustomEvent<unknown>).detail ?? {}) as Record<string, unknown>;

export function AppRoot({ healthDependencies }: { healthDependencies?: SidecarHealthDependencies }) {
  const queryClient = useQueryClient();
  const [activeModule, setActiveModule] = useState<ModuleId>(readFirstModule);
  const [history, setHistoryState] = useState<NavigationHistory>(emptyNavigationHistory);
  const historyRef = useRef(history);
  const [preferencesOpen, setPreferencesOpen] = useState(false);
  const [bridgeSetupPending, setBridgeSetupPending] = useState(() => readLocalStorage(bridgeSetupDismissedStorageKey) !== 'true');
  const [firstRun, setFirstRun] = useState(false);
  const preferencesDirty = useRef(false);
  const [preferencesTab, setPreferencesTab] = useState<PreferencesTab>('general');
  const [overlayTheme, setOverlayTheme] = useState<Theme>(() => readAppearance().theme);
  const [overlayAccent, setOverlayAccent] = useState<string | null>(() => readAppearance().accent);
  const health = useSidecarHealth(healthDependencies);

  const latest = useRef({ activeModule, preferencesOpen, preferencesTab, firstRun });
  latest.current = { activeModule, preferencesOpen, preferencesTab, firstRun };

  const setHistory = useCallback((next: NavigationHistory) => {
    historyRef.current = next;
    setHistoryState(next);
  }, []);

  useEffect(() => scheduleStartupLoaderRemoval(), []);
  useBlurAfterPointerClick();

  useEffect(() => writeLocalStorage(activeModuleStorageKey, activeModule), [activeModule]);
  useEffect(() => {
    window.dispatchEvent(new Event('quillarby:suspend-audio-preview'));
  }, [activeModule, preferencesOpen]);

  const selectModule = useCallback((id: ModuleId) => {
    const current = latest.current.activeModule;
    if (id === current) return;
    recordNavigation({ label: `Open ${id}`, changes: [{ scope: 'app.module', from: { module: current }, to: { module: id } }] });
    latest.current.activeModule = id;
    setActiveModule(id);
  }, []);

  const changePreferencesOpen = useCallback((open: boolean) => {
    const current = latest.current.preferencesOpen;
    if (open === current) return;
    recordNavigation({ label: open ? 'Open Preferences' : 'Close Preferences', changes: [{ scope: 'app.preferences', from: { open: current }, to: { open } }] });
    latest.current.preferencesOpen = open;
    setPreferencesOpen(open);
  }, []);

  const changePreferencesTab = useCallback((tab: PreferencesTab) => {
    const current = latest.current.preferencesTab;
    if (tab === current) return;
    recordNavigation({ label: `Open ${tab} preferences`, changes: [{ scope: 'app.preferences-tab', from: { tab: current }, to: { tab } }] });
    setPreferencesTab(tab);
  }, []);

  const closePreferences = useCallback(() => {
    if (!latest.current.preferencesOpen) return;
    if (!latest.current.firstRun && preferencesDirty.current && !window.confirm(discardChangesQuestion)) return;
    if (latest.current.firstRun) {
      writeLocalStorage(bridgeSetupDismissedStorageKey, 'true');
      setFirstRun(false);
    }
    changePreferencesOpen(false);
  }, [changePreferencesOpen]);

  const walk = useCallback((direction: NavigationDirection) => setHistory(walkNavigationHistory(historyRef.current, direction)), [setHistory]);
  const goBack = useCallback(() => walk('back'), [walk]);
  const goForward = useCallback(() => walk('forward'), [walk]);

  useEffect(() => {
    const stops = [
      registerNavigationScope('app.module', {
        capture: () => ({ module: latest.current.activeModule }),
        canApply: (value) => isModuleId((value as { module?: unknown } | null)?.module),
        apply: (value) => {
          const id = (value as { module: ModuleId }).module;
          latest.current.activeModule = id;
          setActiveModule(id);
        },
      }),
      registerNavigationScope('app.preferences', {
        capture: () => ({ open: latest.current.preferencesOpen }),
        apply: (value) => {
          const open = (value as { open?: unknown } | null)?.open === true;
          latest.current.preferencesOpen = open;
          setPreferencesOpen(open);
        },
      }),
      registerNavigationScope('app.preferences-tab', {
        capture: () => ({ tab: latest.current.preferencesTab }),
        canApply: (value) => isPreferencesTab((value as { tab?: unknown } | null)?.tab),
        apply: (value) => setPreferencesTab((value as { tab: PreferencesTab }).tab),
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  // First successful health answer with the Bridge setup still pending: open it in first-run mode.
  useEffect(() => {
    if (health.health !== 'ok' || !bridgeSetupPending) return;
    setBridgeSetupPending(false);
    setFirstRun(true);
    setPreferencesTab('bridge');
    latest.current.preferencesOpen = true;
    setPreferencesOpen(true);
  }, [health.health, bridgeSetupPending]);

  useEffect(() => {
    const onEntry = (event: Event) => {
      const entry = navigationEntryFromEvent(event);
      if (entry) setHistory(pushNavigationEntry(historyRef.current, entry));
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && latest.current.preferencesOpen) closePreferences();
    };
    const listeners: Array<[string, (event: Event) => void]> = [
      [globalNavigationEventName, onEntry],
      ['quillarby:navigate-back', goBack],
      ['quillarby:open-prefs', () => changePreferencesOpen(true)],
      ['quillarby:close-prefs', closePreferences],
      ['quillarby:prefs-dirty-changed', (event) => (preferencesDirty.current = detailOf(event).dirty === true)],
      [
        'quillarby:theme-changed',
        (event) => {
          const theme = detailOf(event).theme;
          if (theme === 'dark' || theme === 'light') setOverlayTheme(theme);
        },
      ],
      ['quillarby:accent-changed', (event) => setOverlayAccent(normalizeAccent(detailOf(event).accent))],
      ['keydown', onKeyDown as (event: Event) => void],
    ];
    listeners.forEach(([name, listener]) => window.addEventListener(name, listener));
    return () => listeners.forEach(([name, listener]) => window.removeEventListener(name, listener));
  }, [changePreferencesOpen, closePreferences, goBack, setHistory]);

  // Requests from other windows: as same-origin window messages and, in the desktop host, host events.
  useEffect(() => {
    const addToChat = (rawId: unknown) => {
      const chatId = Number(rawId);
      if (!Number.isFinite(chatId) || chatId <= 0) return;
      void queryClient.invalidateQueries({ queryKey: ['assets', 'summary'] });
      selectModule('chat');
      window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } }));
    };
    const onMessage = (event: MessageEvent<unknown>) => {
      if (event.origin !== window.location.origin) return;
      const data = (event.data ?? {}) as { type?: unknown; chatId?: unknown };
      if (data.type === 'quillarby:add-to-chat') addToChat(data.chatId);
      else if (data.type === 'quillarby:open-tools') selectModule('tools');
    };
    window.addEventListener('message', onMessage);
    let stopped = false;
    const unsubscribes: Array<() => void> = [];
    const subscribe = (event: string, handler: (payload: unknown) => void) =>
      listenCurrentWindow(event, handler).then(
        (stop) => (stopped ? stop() : unsubscribes.push(stop)),
        () => {},
      );
    if (isDesktopHost()) {
      void subscribe('quillarby:add-to-chat', (payload) => addToChat((payload as { chatId?: unknown } | null)?.chatId));
      void subscribe('quillarby:open-tools', () => selectModule('tools'));
    }
    return () => {
      stopped = true;
      window.removeEventListener('message', onMessage);
      unsubscribes.splice(0).forEach((stop) => stop());
    };
  }, [queryClient, selectModule]);

  return (
    <PreferencesCommandProvider activeModule={activeModule} preferencesOpen={preferencesOpen}>
      <WorkbenchChrome
        activeModule={activeModule}
        canGoBack={history.back.length > 0}
        canGoForward={history.forward.length > 0}
        goBack={goBack}
        goForward={goForward}
        selectModule={selectModule}
        health={health}
        preferencesOpen={preferencesOpen}
      >
        <ModuleCache activeModule={activeModule} />
      </WorkbenchChrome>
      {preferencesOpen && (
        <PreferencesOverlay theme={overlayTheme} accent={overlayAccent} tab={preferencesTab} onTabChange={changePreferencesTab} firstRun={firstRun} />
      )}
    </PreferencesCommandProvider>
  );
}
