// The tree's menus, each over a full-window scrim that closes it.
import { ContextMenu } from '../../design-shell';
import { useLang } from '../../desktopShell';
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import type { SidebarEntry } from './assetsTypes';

export interface EntryMenuProps {
  entry: SidebarEntry;
  x: number;
  y: number;
  /** The right-click menu shows the entry's label as its title. */
  title: string | null;
  pinned: boolean;
  onClose: () => void;
  onTogglePin: () => void;
  onRename: () => void;
  onDelete: () => void;
}

export function EntryMenu({ x, y, title, pinned, onClose, onTogglePin, onRename, onDelete }: EntryMenuProps) {
  const { t } = useLang();
  return (
    <>
      <button type="button" className="ds-tree-scrim" aria-label="Close menu" onClick={onClose} onContextMenu={(event) => { event.preventDefault(); onClose(); }} />
      <ContextMenu className="ds-tree-menu" x={x} y={y}>
        {title !== null && <div className="ctx-title">{title}</div>}
        <button type="button" role="menuitem" onClick={onTogglePin}>
          {t(pinned ? 'unpin' : 'pin')}
        </button>
        <button type="button" role="menuitem" onClick={onRename}>
          {t('rename')}
        </button>
        <button type="button" role="menuitem" className="danger" onClick={onDelete}>
          {t('delete')}
        </button>
      </ContextMenu>
    </>
  );
}

export interface DatabaseMenuProps {
  database: SoundDatabase;
  x: number;
  y: number;
  onClose: () => void;
  onCheckAll: () => void;
  onCheckOnly: () => void;
  onScan: () => void;
  /** Absent while the classification panel is not part of the page. */
  onClassify?: () => void;
  onRename: () => void;
  onRemove: () => void;
}

export function DatabaseMenu({ x, y, onClose, onCheckAll, onCheckOnly, onScan, onClassify, onRename, onRemove }: DatabaseMenuProps) {
  const { t } = useLang();
  return (
    <>
      <button type="button" className="ds-tree-scrim" aria-label="Close database menu" onClick={onClose} onContextMenu={(event) => { event.preventDefault(); onClose(); }} />
      <ContextMenu className="ds-database-ctx-menu" x={x} y={y}>
        <button type="button" role="menuitem" onClick={onCheckAll}>
          {t('dbMenuCheckAll')}
        </button>
        <button type="button" role="menuitem" onClick={onCheckOnly}>
          <span>{t('dbMenuCheckOnly')}</span>
          <span className="shortcut">Alt+Click</span>
        </button>
        <div className="menu-sep" role="separator" />
        <button type="button" role="menuitem" onClick={onScan}>
          {t('dbMenuScan')}
        </button>
        <button type="button" role="menuitem" onClick={onClassify} disabled={!onClassify}>
          {t('dbMenuAiUcs')}
        </button>
        <div className="menu-sep" role="separator" />
        <button type="button" role="menuitem" onClick={onRename}>
          {t('rename')}
        </button>
        <div className="menu-sep" role="separator" />
        <button type="button" role="menuitem" className="danger" onClick={onRemove}>
          {t('remove')}
        </button>
      </ContextMenu>
    </>
  );
}
