// One sound database: its scope check box (or import indicator), name and count.
import type { MouseEvent as ReactMouseEvent } from 'react';
import { formatCompactCount } from '../../design-shell';
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import { RenameField } from './RenameField';
import { databaseImportTooltip } from './sidebarMessages';
import { entryLabel } from './sidebarTreeModel';
import type { TreeRowActions } from './treeRowActions';
import { CheckGlyph } from './TreeGlyphs';
import type { DatabaseClickModifiers } from './useDatabaseScopeActions';

export interface DatabaseRowProps {
  database: SoundDatabase;
  checked: boolean;
  actions: Pick<TreeRowActions, 'renaming' | 'renameText' | 'setRenameText' | 'commitRename' | 'cancelRename'>;
  onClick: (database: SoundDatabase, modifiers: DatabaseClickModifiers) => void;
  onContextMenu: (database: SoundDatabase, x: number, y: number) => void;
}

const countFormat = new Intl.NumberFormat();

export function DatabaseRow({ database, checked, actions, onClick, onContextMenu }: DatabaseRowProps) {
  const available = database.available_for_use !== false;
  const renaming = actions.renaming?.type === 'database' && actions.renaming.id === database.id;
  const label = entryLabel('database', database.name);
  const count = typeof database.asset_count === 'number' && Number.isFinite(database.asset_count) ? database.asset_count : null;
  const content = (
    <>
      {available ? (
        <span className={`database-check${checked ? ' checked' : ''}`} role="checkbox" aria-checked={checked} aria-label={label}>
          {checked && <CheckGlyph />}
        </span>
      ) : (
        <span className="database-import-spinner" data-paused={database.import_state === 'paused' ? 'true' : 'false'} aria-hidden="true" />
      )}
      {renaming ? (
        <RenameField value={actions.renameText} onChange={actions.setRenameText} onCommit={actions.commitRename} onCancel={actions.cancelRename} />
      ) : (
        <span className="row-label">{label}</span>
      )}
      {count !== null && (
        <span className="database-count" title={countFormat.format(count)}>
          {formatCompactCount(count)}
        </span>
      )}
    </>
  );
  const onRowContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    if (available && !renaming) onContextMenu(database, event.clientX, event.clientY);
  };
  return (
    <div
      className={`ds-tree-row ds-database-row${available ? '' : ' is-disabled'}`}
      title={available ? undefined : databaseImportTooltip(String(database.import_state ?? ''))}
      data-database-id={database.id}
      onContextMenu={onRowContextMenu}
    >
      {renaming ? (
        <div className="ds-database-main">{content}</div>
      ) : (
        <button
          type="button"
          className="ds-database-main"
          disabled={!available}
          onClick={(event) => onClick(database, { altKey: event.altKey, ctrlKey: event.ctrlKey, metaKey: event.metaKey })}
        >
          {content}
        </button>
      )}
    </div>
  );
}
