// What every row of the tree can do, handed down from the tree.
import type { DragEvent as ReactDragEvent, PointerEvent as ReactPointerEvent } from 'react';
import type { SidebarEntry, SidebarFolderNode } from './assetsTypes';
import type { DropMark } from './useSidebarDrop';

export type RenameTarget = { type: 'entry'; entry: SidebarEntry } | { type: 'database'; id: number; label: string };

export interface RowDragHandlers {
  onDragEnter: (event: ReactDragEvent<HTMLElement>) => void;
  onDragOver: (event: ReactDragEvent<HTMLElement>) => void;
  onDragLeave: () => void;
  onDrop: (event: ReactDragEvent<HTMLElement>) => void;
}

export interface TreeRowActions {
  openEntry: (entry: SidebarEntry) => void;
  toggleFolder: (folder: SidebarFolderNode) => void;
  openMoreMenu: (entry: SidebarEntry, anchor: DOMRect) => void;
  openContextMenu: (entry: SidebarEntry, x: number, y: number) => void;
  startDrag: (entry: SidebarEntry, event: ReactPointerEvent<HTMLElement>) => void;
  dragHandlers: (entry: SidebarEntry) => RowDragHandlers;
  renaming: RenameTarget | null;
  renameText: string;
  setRenameText: (text: string) => void;
  commitRename: () => void;
  cancelRename: () => void;
  mark: DropMark | null;
  savingId: string | null;
  draggedId: string | null;
  generatingChats: ReadonlySet<number>;
}

export const isRenaming = (actions: TreeRowActions, entry: SidebarEntry): boolean =>
  actions.renaming?.type === 'entry' && actions.renaming.entry.id === entry.id;

/** The drag and drop classes of a row. */
export function dropClasses(actions: TreeRowActions, entry: SidebarEntry): string {
  const classes: string[] = [];
  if (actions.draggedId === entry.id) classes.push('drag-source');
  if (actions.mark?.entryId === entry.id) classes.push(actions.mark.placement === 'inside' ? 'drop-ready drop-inside' : `drop-${actions.mark.placement}`);
  if (actions.savingId === entry.id) classes.push('drop-pending');
  return classes.join(' ');
}
