import { useEffect, useRef, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { Icon } from '../design-shell';
import { useLang, type MessageKey } from '../desktopShell';
import { recordTrayRecent } from '../trayMenuData';
import { BrandMark } from './BrandMark';
import { followPointer, holdBodyCursor } from './pointerDrag';
import { clampSidebarWidth } from './sidebarState';
import { SidebarAssetTree } from './sidebar/SidebarAssetTree';
import { StatusFooter } from './StatusFooter';
import type { SidecarHealthState } from './sidecarHealthMonitor';
import type { SoundDatabase } from './soundLibrary/soundLibraryTypes';
import type { ModuleId } from './workbenchModules';

const primaryNavigation: ReadonlyArray<{ label: MessageKey; icon: string; command: string; module: ModuleId }> = [
  { label: 'newChat', icon: 'chatBubble', command: 'app.chat.new', module: 'chat' },
  { label: 'sounds', icon: 'soundBars', command: 'app.module.sounds.open', module: 'sound_library' },
  { label: 'projects', icon: 'projectGrid', command: 'app.module.projects.open', module: 'project_library' },
  { label: 'plugins', icon: 'plug', command: 'app.module.plugins.open', module: 'plugins' },
  { label: 'tools', icon: 'tools', command: 'app.module.tools.open', module: 'tools' },
];

export interface SidebarProps {
  open: boolean;
  width: number;
  onResize: (width: number) => void;
  activeModule: ModuleId;
  health: SidecarHealthState;
  showQuickChatHint: boolean;
  onQuickChat: () => void;
  runCommand: (id: string) => void;
  selectModule: (id: ModuleId) => void;
  /** Opens the UCS classification of a database. */
  onClassifyDatabase?: (database: SoundDatabase) => void;
  /** Opens the new-database dialog. */
  onCreateDatabase?: () => void;
  /** The footer's import line (empty: not shown). */
  backgroundTasks?: ReactNode;
  /** Receives the footer's background-task area. */
  tasksAreaRef?: (element: HTMLElement | null) => void;
}

export function Sidebar({ open, width, onResize, activeModule, health, showQuickChatHint, onQuickChat, runCommand, selectModule, onClassifyDatabase, onCreateDatabase, backgroundTasks, tasksAreaRef }: SidebarProps) {
  const { t } = useLang();
  const stopDrag = useRef<(() => void) | null>(null);
  useEffect(() => () => stopDrag.current?.(), []);

  const startResize = (event: ReactPointerEvent) => {
    const startWidth = width;
    const startX = event.clientX;
    stopDrag.current?.();
    const release = holdBodyCursor('col-resize');
    stopDrag.current = followPointer(
      (move) => onResize(clampSidebarWidth(startWidth + move.clientX - startX)),
      () => {
        release();
        stopDrag.current = null;
      },
    );
  };

  return (
    <aside className="ds-sidebar" aria-label="Main navigation">
      {open && <div className="ds-sidebar-resize" role="separator" aria-label="Drag to resize sidebar" onPointerDown={startResize} />}
      <BrandMark showHint={showQuickChatHint} onQuickChat={onQuickChat} />
      <nav className="ds-primary-nav" aria-label="Primary modules">
        {primaryNavigation.map((item) => (
          <button
            key={item.command}
            type="button"
            className={item.module === activeModule ? 'active' : undefined}
            onClick={() => {
              recordTrayRecent('module', item.module);
              runCommand(item.command);
            }}
          >
            <Icon name={item.icon} />
            <span>{t(item.label)}</span>
          </button>
        ))}
      </nav>
      <div className="ds-content-block">
        <SidebarAssetTree onSelectModule={selectModule} onClassifyDatabase={onClassifyDatabase} onCreateDatabase={onCreateDatabase} />
      </div>
      <StatusFooter health={health} backgroundTasks={backgroundTasks} tasksAreaRef={tasksAreaRef} />
    </aside>
  );
}
