// A chat or playlist row of the Pinned or Library section.
import type { MouseEvent as ReactMouseEvent } from 'react';
import { useLang } from '../../desktopShell';
import type { SidebarEntry } from './assetsTypes';
import { RenameField } from './RenameField';
import { generatingLabel } from './sidebarMessages';
import { dropClasses, isRenaming, type TreeRowActions } from './treeRowActions';
import { DotsGlyph, entryGlyph } from './TreeGlyphs';

export function EntryLabel({ entry, actions }: { entry: SidebarEntry; actions: TreeRowActions }) {
  if (isRenaming(actions, entry)) {
    return <RenameField value={actions.renameText} onChange={actions.setRenameText} onCommit={actions.commitRename} onCancel={actions.cancelRename} />;
  }
  return <span className="row-label">{entry.label}</span>;
}

export function GeneratingRing() {
  const label = generatingLabel(useLang().lang);
  return <span className="ds-chat-output-indicator" role="img" aria-label={label} title={label} />;
}

export function EntryRow({ entry, actions }: { entry: SidebarEntry; actions: TreeRowActions }) {
  const renaming = isRenaming(actions, entry);
  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    actions.openContextMenu(entry, event.clientX, event.clientY);
  };
  const content = (
    <>
      {entryGlyph(entry.kind)}
      <EntryLabel entry={entry} actions={actions} />
      {entry.kind === 'chat' && actions.generatingChats.has(entry.assetId) && <GeneratingRing />}
    </>
  );
  return (
    <div
      className={`ds-tree-row ${entry.kind} ${dropClasses(actions, entry)}`.trim()}
      data-asset-drop-kind={entry.kind}
      data-asset-drop-id={entry.assetId}
      data-draggable={renaming ? undefined : 'true'}
      onContextMenu={onContextMenu}
      {...actions.dragHandlers(entry)}
    >
      {renaming ? (
        <div className="row-main">{content}</div>
      ) : (
        <button type="button" className="row-main" onClick={() => actions.openEntry(entry)} onPointerDown={(event) => actions.startDrag(entry, event)}>
          {content}
        </button>
      )}
      <button
        type="button"
        className="row-kebab"
        aria-label="More"
        onClick={(event) => actions.openMoreMenu(entry, event.currentTarget.getBoundingClientRect())}
      >
        <DotsGlyph />
      </button>
    </div>
  );
}
