// The handlers of the workbench's "app." commands (the module commands aside).
import type { RefObject } from 'react';
import { useCommandHandler, type Theme } from '../design-shell';
import { emitPageEvent, pageEvents } from '../desktopShell';
import type { NavigationHistoryControls } from './useNavigationHistory';
import type { ModuleId } from './moduleIds';

export interface AppCommandTargets {
  activeModule: ModuleId;
  history: NavigationHistoryControls;
  theme: Theme;
  workspace: RefObject<HTMLElement>;
  closeMenu: () => void;
  toggleSidebar: () => void;
  newChat: () => void;
  quickChat: () => Promise<void>;
  toggleAutoPlay: () => void;
  feedbackOpen: boolean;
  openFeedback: () => void;
  updateBusy: boolean;
  checkForUpdate: () => void;
}

/** The search field of the shown module, when it has one. */
const searchTarget = (workspace: RefObject<HTMLElement>) =>
  workspace.current?.querySelector<HTMLInputElement>('.ds-module-frame.active [data-workbench-search="true"]') ?? null;

export function useAppCommands(targets: AppCommandTargets): void {
  const { activeModule, history, theme, workspace } = targets;
  useCommandHandler('app.preferences.open', {
    run: () => {
      targets.closeMenu();
      emitPageEvent(pageEvents.openPrefs);
    },
  });
  useCommandHandler('app.sidebar.toggle', { run: targets.toggleSidebar });
  useCommandHandler('app.search.focus', {
    enabled: () => searchTarget(workspace) !== null,
    run: () => {
      const target = searchTarget(workspace);
      target?.focus();
      target?.select?.();
    },
  });
  useCommandHandler('app.navigation.back', { enabled: history.canGoBack, run: history.goBack });
  useCommandHandler('app.navigation.forward', { enabled: history.canGoForward, run: history.goForward });
  useCommandHandler('app.chat.new', { run: targets.newChat });
  useCommandHandler('app.chat.quickOpen', { run: targets.quickChat });
  useCommandHandler('app.inspector.toggle', {
    enabled: activeModule === 'sound_library',
    run: () => emitPageEvent(pageEvents.toggleInspector),
  });
  useCommandHandler('app.theme.toggle', { run: () => emitPageEvent(pageEvents.setTheme, { theme: theme === 'dark' ? 'light' : 'dark' }) });
  useCommandHandler('app.autoplay.toggle', { run: targets.toggleAutoPlay });
  useCommandHandler('app.feedback.open', { enabled: !targets.feedbackOpen, run: targets.openFeedback });
  useCommandHandler('app.updates.check', { enabled: !targets.updateBusy, run: targets.checkForUpdate });
}
