// A folder row with, while open, its chats and playlists (or the empty-folder line).
import type { MouseEvent as ReactMouseEvent } from 'react';
import { useLang } from '../../desktopShell';
import type { SidebarEntry, SidebarFolderNode } from './assetsTypes';
import { EntryLabel, GeneratingRing } from './EntryRow';
import { dropClasses, isRenaming, type TreeRowActions } from './treeRowActions';
import { ChevronGlyph, entryGlyph, FolderGlyph } from './TreeGlyphs';

function FolderChild({ entry, actions }: { entry: SidebarEntry; actions: TreeRowActions }) {
  const renaming = isRenaming(actions, entry);
  const shared = {
    className: `ds-folder-child ${entry.kind} ${dropClasses(actions, entry)}`.trim(),
    'data-asset-drop-kind': entry.kind,
    'data-asset-drop-id': entry.assetId,
    onContextMenu: (event: ReactMouseEvent) => {
      event.preventDefault();
      actions.openContextMenu(entry, event.clientX, event.clientY);
    },
    ...actions.dragHandlers(entry),
  };
  const content = (
    <>
      {entryGlyph(entry.kind)}
      <EntryLabel entry={entry} actions={actions} />
      {entry.kind === 'chat' && actions.generatingChats.has(entry.assetId) && <GeneratingRing />}
    </>
  );
  if (renaming) return <div {...shared}>{content}</div>;
  return (
    <button type="button" {...shared} onClick={() => actions.openEntry(entry)} onPointerDown={(event) => actions.startDrag(entry, event)}>
      {content}
    </button>
  );
}

export function FolderBlock({ folder, actions }: { folder: SidebarFolderNode; actions: TreeRowActions }) {
  const { t } = useLang();
  const renaming = isRenaming(actions, folder);
  const shared = {
    className: `ds-folder-row ${dropClasses(actions, folder)}`.trim(),
    'data-asset-drop-kind': 'folder',
    'data-asset-drop-id': folder.assetId,
    'aria-expanded': folder.open,
    onContextMenu: (event: ReactMouseEvent) => {
      event.preventDefault();
      actions.openContextMenu(folder, event.clientX, event.clientY);
    },
    ...actions.dragHandlers(folder),
  };
  const content = (
    <>
      <ChevronGlyph open={folder.open} />
      <FolderGlyph />
      <EntryLabel entry={folder} actions={actions} />
    </>
  );
  return (
    <div className="ds-tree-row folder">
      {renaming ? (
        <div {...shared}>{content}</div>
      ) : (
        <button type="button" {...shared} onClick={() => actions.toggleFolder(folder)} onPointerDown={(event) => actions.startDrag(folder, event)}>
          {content}
        </button>
      )}
      {folder.open &&
        (folder.children.length > 0 ? (
          folder.children.map((child) => <FolderChild key={child.id} entry={child} actions={actions} />)
        ) : (
          <div className="ds-folder-empty">{t('emptyFolder')}</div>
        ))}
    </div>
  );
}

