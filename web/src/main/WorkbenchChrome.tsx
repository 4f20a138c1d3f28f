// The frame of the main window around the modules: titlebar and app menu, the resizable sidebar
// with navigation and status footer, the toast, the feedback dialog and the "app." commands.
import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import {
  AppFrame,
  getAutoPlay,
  navigateTo,
  recordNavigation,
  registerNavigationScope,
  setAutoPlay,
  SuppressNativeContextMenu,
  Toast,
  useAppliedAppearance,
  useCommandHandler,
  useCommandSystem,
} from '../design-shell';
import { isDesktopHost, listenCurrentWindow, openChatWindowCommand, readLocalStorage, writeLocalStorage } from '../desktopShell';
import { recordTrayRecent } from '../trayMenuData';
import { FeedbackDialog } from './FeedbackDialog';
import { Sidebar } from './Sidebar';
import type { SidecarHealthState } from './sidecarHealthMonitor';
import { readSidebarState, writeSidebarState, type SidebarState } from './sidebarState';
import { Titlebar } from './Titlebar';
import { handleTrayMenuAction, type TrayMenuActionPayload } from './trayMenuActions';
import { useToastMessage } from './useToastMessage';
import type { ModuleId } from './workbenchModules';

export const quickChatDiscoveredStorageKey = 'quillarby.designShell.quickChatDiscovered';

export interface WorkbenchChromeProps {
  activeModule: ModuleId;
  canGoBack: boolean;
  canGoForward: boolean;
  goBack: () => void;
  goForward: () => void;
  selectModule: (id: ModuleId) => void;
  health: SidecarHealthState;
  preferencesOpen: boolean;
  children: ReactNode;
}

const moduleCommands: ReadonlyArray<[string, ModuleId]> = [
  ['app.module.chat.open', 'chat'],
  ['app.module.sounds.open', 'sound_library'],
  ['app.module.projects.open', 'project_library'],
  ['app.module.plugins.open', 'plugins'],
  ['app.module.tools.open', 'tools'],
];

function ModuleCommand({ id, module, selectModule }: { id: string; module: ModuleId; selectModule: (id: ModuleId) => void }) {
  useCommandHandler(id, { run: () => selectModule(module) });
  return null;
}

export function WorkbenchChrome(props: WorkbenchChromeProps) {
  const { activeModule, canGoBack, canGoForward, goBack, goForward, selectModule, health, children } = props;
  const { executeCommand } = useCommandSystem();
  const appearance = useAppliedAppearance();
  const toast = useToastMessage();
  const [sidebar, setSidebar] = useState<SidebarState>(readSidebarState);
  const [menuOpen, setMenuOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const [autoPlay, setAutoPlayState] = useState(getAutoPlay);
  const [showQuickChatHint, setShowQuickChatHint] = useState(() => readLocalStorage(quickChatDiscoveredStorageKey) !== 'true');
  const workspaceRef = useRef<HTMLDivElement>(null);
  const sidebarOpenRef = useRef(sidebar.open);
  sidebarOpenRef.current = sidebar.open;

  useEffect(() => writeSidebarState(sidebar), [sidebar]);
  useEffect(() => setAutoPlay(autoPlay), [autoPlay]);

  const setSidebarOpen = useCallback((open: boolean) => setSidebar((current) => (current.open === open ? current : { ...current, open })), []);
  useEffect(
    () =>
      registerNavigationScope('app.sidebar', {
        capture: () => ({ open: sidebarOpenRef.current }),
        apply: (value) => setSidebarOpen((value as { open?: unknown } | null)?.open !== false),
      }),
    [setSidebarOpen],
  );

  const runCommand = useCallback((id: string) => void executeCommand(id), [executeCommand]);

  const toggleSidebar = () => {
    const open = !sidebarOpenRef.current;
    recordNavigation({ label: open ? 'Open sidebar' : 'Close sidebar', changes: [{ scope: 'app.sidebar', from: { open: !open }, to: { open } }] });
    setSidebarOpen(open);
  };

  const newChat = useCallback(() => {
    const done = navigateTo('New chat', [
      { scope: 'app.module', to: { module: 'chat' } },
      { scope: 'chat.session', to: null },
    ]);
    // Until the chat module keeps its own session scope, a new chat is just the chat module.
    if (!done) selectModule('chat');
  }, [selectModule]);

  const quickChat = useCallback(async () => {
    try {
      await openChatWindowCommand();
      setShowQuickChatHint(false);
      writeLocalStorage(quickChatDiscoveredStorageKey, 'true');
    } catch {
      // Outside the desktop host there is no chat window to open.
    }
  }, []);

  const searchTarget = () => workspaceRef.current?.querySelector<HTMLInputElement>('.ds-module-frame.active [data-workbench-search="true"]') ?? null;

  useCommandHandler('app.preferences.open', {
    run: () => {
      setMenuOpen(false);
      window.dispatchEvent(new Event('quillarby:open-prefs'));
    },
  });
  useCommandHandler('app.sidebar.toggle', { run: toggleSidebar });
  useCommandHandler('app.search.focus', {
    enabled: () => searchTarget() !== null,
    run: () => {
      const target = searchTarget();
      target?.focus();
      target?.select?.();
    },
  });
  useCommandHandler('app.navigation.back', { enabled: canGoBack, run: goBack });
  useCommandHandler('app.navigation.forward', { enabled: canGoForward, run: goForward });
  useCommandHandler('app.chat.new', { run: newChat });
  useCommandHandler('app.chat.quickOpen', { run: quickChat });
  useCommandHandler('app.inspector.toggle', {
    enabled: activeModule === 'sound_library',
    run: () => window.dispatchEvent(new Event('quillarby:toggle-inspector')),
  });
  useCommandHandler('app.theme.toggle', {
    run: () => window.dispatchEvent(new CustomEvent('quillarby:set-theme', { detail: { theme: appearance.theme === 'dark' ? 'light' : 'dark' } })),
  });
  useCommandHandler('app.autoplay.toggle', { run: () => setAutoPlayState((current) => !current) });
  useCommandHandler('app.feedback.open', { enabled: !feedbackOpen, run: () => setFeedbackOpen(true) });

  const openPluginsFromTray = () => {
    recordTrayRecent('module', 'plugins');
    void executeCommand('app.module.plugins.open');
  };
  const trayTargets = useRef({ newChat, selectModule, openPlugins: openPluginsFromTray, openFeedback: () => setFeedbackOpen(true) });
  trayTargets.current = { newChat, selectModule, openPlugins: openPluginsFromTray, openFeedback: () => setFeedbackOpen(true) };
  useEffect(() => {
    if (!isDesktopHost()) return;
    let stopped = false;
    let unsubscribe: (() => void) | null = null;
    listenCurrentWindow('tray-menu-action', (payload) => handleTrayMenuAction(payload as TrayMenuActionPayload, trayTargets.current)).then(
      (stop) => {
        if (stopped) stop();
        else unsubscribe = stop;
      },
      () => {},
    );
    return () => {
      stopped = true;
      unsubscribe?.();
    };
  }, []);

  const workbenchStyle = { '--ds-sidebar-width': `${sidebar.open ? sidebar.width : 0}px` } as CSSProperties;
  return (
    <AppFrame appearance={appearance} className={sidebar.open ? undefined : 'sidebar-closed'}>
      {moduleCommands.map(([id, module]) => (
        <ModuleCommand key={id} id={id} module={module} selectModule={selectModule} />
      ))}
      <Titlebar
        autoPlay={autoPlay}
        menuOpen={menuOpen}
        setMenuOpen={setMenuOpen}
        canGoBack={canGoBack}
        canGoForward={canGoForward}
        theme={appearance.theme}
        inspectorAvailable={activeModule === 'sound_library'}
        runCommand={runCommand}
        openFeedback={() => setFeedbackOpen(true)}
      />
      <div className="ds-workbench" style={workbenchStyle}>
        <Sidebar
          open={sidebar.open}
          width={sidebar.width}
          onResize={(width) => setSidebar((current) => ({ ...current, width }))}
          activeModule={activeModule}
          health={health}
          showQuickChatHint={showQuickChatHint}
          onQuickChat={() => void quickChat()}
          runCommand={runCommand}
        />
        <div className="ds-workspace" ref={workspaceRef}>
          {children}
        </div>
      </div>
      {feedbackOpen && <FeedbackDialog onClose={() => setFeedbackOpen(false)} />}
      {toast !== null && <Toast kind="info">{toast}</Toast>}
      <SuppressNativeContextMenu />
    </AppFrame>
  );
}
