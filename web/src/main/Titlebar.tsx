import { Icon, IconButton } from '../design-shell';
import { useLang } from '../desktopShell';
import type { UpdateStatus } from '../trayMenuData';
import { AppMenu } from './AppMenu';
import { minimizeWindow, startWindowDrag, toggleMaximizeWindow, closeWindow } from './windowControls';

export interface TitlebarProps {
  autoPlay: boolean;
  updateStatus: UpdateStatus;
  onCheckUpdate: () => void;
  onInstallUpdate: () => void;
  menuOpen: boolean;
  setMenuOpen: (open: boolean) => void;
  canGoBack: boolean;
  canGoForward: boolean;
  theme: 'dark' | 'light';
  inspectorAvailable: boolean;
  runCommand: (id: string) => void;
  openFeedback: () => void;
}

export function Titlebar({ autoPlay, updateStatus, onCheckUpdate, onInstallUpdate, menuOpen, setMenuOpen, canGoBack, canGoForward, theme, inspectorAvailable, runCommand, openFeedback }: TitlebarProps) {
  const { t } = useLang();
  return (
    // Inside the shell's main element a header is no landmark of its own: it stays the page's banner.
    <header className="ds-titlebar" role="banner" aria-label="Application toolbar" onMouseDown={startWindowDrag}>
      <div className="ds-titlebar-left">
        <div className="ds-menu-wrap">
          <IconButton name="menu" label="Open menu" onClick={() => setMenuOpen(!menuOpen)} />
          {menuOpen && (
            <AppMenu
              autoPlay={autoPlay}
              updateStatus={updateStatus}
              onCheckUpdate={onCheckUpdate}
              onInstallUpdate={onInstallUpdate}
              onClose={() => setMenuOpen(false)}
              runCommand={runCommand}
            />
          )}
        </div>
        <IconButton name="panel" label="Toggle sidebar" onClick={() => runCommand('app.sidebar.toggle')} />
        <IconButton name="back" label="Back" disabled={!canGoBack} onClick={() => runCommand('app.navigation.back')} />
        <IconButton name="forward" label="Forward" disabled={!canGoForward} onClick={() => runCommand('app.navigation.forward')} />
      </div>
      <div className="ds-titlebar-drag" data-window-drag-region="true" />
      <div className="ds-titlebar-right">
        <IconButton name="feedback" label={t('feedbackOpen')} onClick={openFeedback} />
        {theme === 'dark' ? (
          <IconButton name="sun" label="Switch to light theme" onClick={() => runCommand('app.theme.toggle')} />
        ) : (
          <IconButton name="moon" label="Switch to dark theme" onClick={() => runCommand('app.theme.toggle')} />
        )}
        <IconButton name="layout" label="Toggle inspector" disabled={!inspectorAvailable} onClick={() => runCommand('app.inspector.toggle')} />
        <span className="ds-titlebar-divider" />
        <button type="button" className="ds-icon-button ds-window-control" aria-label="Minimize window" onClick={() => void minimizeWindow()}>
          <Icon name="minimize" />
        </button>
        <button type="button" className="ds-icon-button ds-window-control square" aria-label="Maximize window" onClick={() => void toggleMaximizeWindow()}>
          <Icon name="maximize" />
        </button>
        <button type="button" className="ds-icon-button ds-window-control close" aria-label="Close window" onClick={() => void closeWindow()}>
          <Icon name="close" />
        </button>
      </div>
    </header>
  );
}
