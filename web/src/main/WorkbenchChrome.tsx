// The frame of the main window around the modules: titlebar and app menu, the resizable sidebar
// with navigation and status footer, the toast, the feedback dialog and the "app." commands.
import { useCallback, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { AppFrame, SuppressNativeContextMenu, Toast, useAppliedAppearance, useCommandHandler, useCommandSystem } from '../design-shell';
import { isUpdateBusy, useUpdateStatus } from '../trayMenuData';
import { FeedbackDialog } from './FeedbackDialog';
import { ModuleCommands } from './ModuleCommands';
import { CreateDatabaseDialog } from './soundLibrary/imports/CreateDatabaseDialog';
import { hasImportLine, RuntimeImportStatus } from './soundLibrary/imports/RuntimeImportStatus';
import { useWorkbenchImportState } from './soundLibrary/imports/useWorkbenchImportState';
import { Sidebar } from './Sidebar';
import type { SidecarHealthState } from './sidecarHealthMonitor';
import { startNewChat } from './startNewChat';
import { Titlebar } from './Titlebar';
import { runUpdateCheck, runUpdateInstall } from './updateCheck';
import { useAppCommands } from './useAppCommands';
import { useAutoPlay } from './useAutoPlay';
import type { SoundDatabase } from './soundLibrary/soundLibraryTypes';
import { UcsJobPanel } from './ucs/UcsJobPanel';
import type { NavigationHistoryControls } from './useNavigationHistory';
import { useQuickChat } from './useQuickChat';
import { useSidebar } from './useSidebar';
import { useToastMessage } from './useToastMessage';
import { useTrayMenuRouting } from './useTrayMenuRouting';
import type { ModuleId } from './moduleIds';

export interface WorkbenchChromeProps {
  activeModule: ModuleId;
  selectModule: (id: ModuleId) => void;
  history: NavigationHistoryControls;
  health: SidecarHealthState;
  preferencesOpen: boolean;
  children: ReactNode;
}

export function WorkbenchChrome({ activeModule, selectModule, history, health, preferencesOpen, children }: WorkbenchChromeProps) {
  const { executeCommand } = useCommandSystem();
  const appearance = useAppliedAppearance();
  const toast = useToastMessage();
  const { sidebar, toggleSidebar, resizeSidebar } = useSidebar();
  const { autoPlay, toggleAutoPlay } = useAutoPlay();
  const { showQuickChatHint, quickChat } = useQuickChat();
  const [menuOpen, setMenuOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const workspaceRef = useRef<HTMLDivElement>(null);
  // The footer's background-task area and the database handed over for UCS classification.
  const [tasksArea, setTasksArea] = useState<HTMLElement | null>(null);
  const [ucsDatabase, setUcsDatabase] = useState<SoundDatabase | null>(null);
  const imports = useWorkbenchImportState(selectModule);
  const openCreateDatabase = useCallback(() => {
    setMenuOpen(false);
    imports.setCreateDatabaseOpen(true);
  }, [imports]);
  useCommandHandler('app.sidebar.newDatabase', { run: openCreateDatabase });

  const runCommand = useCallback((id: string) => void executeCommand(id), [executeCommand]);
  const newChat = useCallback(() => startNewChat(selectModule), [selectModule]);
  const openFeedback = useCallback(() => setFeedbackOpen(true), []);
  const updateStatus = useUpdateStatus();
  const checkForUpdate = useCallback(() => runUpdateCheck(updateStatus, () => setMenuOpen(false)), [updateStatus]);

  useAppCommands({
    activeModule,
    history,
    theme: appearance.theme,
    workspace: workspaceRef,
    closeMenu: () => setMenuOpen(false),
    toggleSidebar,
    newChat,
    quickChat,
    toggleAutoPlay,
    feedbackOpen,
    openFeedback,
    updateBusy: isUpdateBusy(updateStatus),
    checkForUpdate,
  });
  useTrayMenuRouting({ newChat, selectModule, openFeedback, checkForUpdate, installUpdate: runUpdateInstall });

  const workbenchStyle = { '--ds-sidebar-width': `${sidebar.open ? sidebar.width : 0}px` } as CSSProperties;
  return (
    <AppFrame appearance={appearance} className={sidebar.open ? undefined : 'sidebar-closed'}>
      <ModuleCommands selectModule={selectModule} />
      <Titlebar
        autoPlay={autoPlay}
        updateStatus={updateStatus}
        onCheckUpdate={checkForUpdate}
        onInstallUpdate={runUpdateInstall}
        menuOpen={menuOpen}
        setMenuOpen={setMenuOpen}
        canGoBack={history.canGoBack}
        canGoForward={history.canGoForward}
        theme={appearance.theme}
        inspectorAvailable={activeModule === 'sound_library'}
        runCommand={runCommand}
        openFeedback={openFeedback}
      />
      <div className="ds-workbench" style={workbenchStyle}>
        <Sidebar
          open={sidebar.open}
          width={sidebar.width}
          onResize={resizeSidebar}
          activeModule={activeModule}
          health={health}
          showQuickChatHint={showQuickChatHint}
          onQuickChat={() => void quickChat()}
          runCommand={runCommand}
          selectModule={selectModule}
          onClassifyDatabase={setUcsDatabase}
          tasksAreaRef={setTasksArea}
          onCreateDatabase={openCreateDatabase}
          backgroundTasks={
            hasImportLine(imports.soundImport, imports.soundImports) ? <RuntimeImportStatus soundImport={imports.soundImport} soundImports={imports.soundImports} /> : null
          }
        />
        <div className="ds-workspace" ref={workspaceRef}>
          {children}
        </div>
      </div>
      <UcsJobPanel database={ucsDatabase} collapsedContainer={tasksArea} onClose={() => setUcsDatabase(null)} />
      {imports.createDatabaseOpen && (
        <CreateDatabaseDialog creating={imports.createDatabase.isPending} onConfirm={imports.confirmCreateDatabase} onClose={() => imports.setCreateDatabaseOpen(false)} />
      )}
      {feedbackOpen && <FeedbackDialog onClose={() => setFeedbackOpen(false)} overPreferences={preferencesOpen} />}
      {toast !== null && <Toast kind="info">{toast}</Toast>}
      <SuppressNativeContextMenu />
    </AppFrame>
  );
}
