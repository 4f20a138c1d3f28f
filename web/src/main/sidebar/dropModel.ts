// Where a drag may land on the sidebar tree and what a landing changes: sounds go into a
// playlist, a chat or playlist into another folder, and any entry before or after another in
// the same container.
import type { AssetDragPayload } from '../../design-shell/sound/dragPayloads';
import type { SidebarOrderItem } from './assetsApi';
import type { AssetItemType, AssetsSummary, SidebarEntry } from './assetsTypes';
import { orderPositions, sortByOrder } from './sidebarTreeModel';

export type DropPlacement = 'before' | 'after' | 'inside';

/** The container of an item: a folder id, null for the top level, undefined when the item is unknown. */
export function containerOf(summary: AssetsSummary, kind: AssetItemType, id: number): number | null | undefined {
  if (kind === 'chat') return summary.chats.find((chat) => chat.id === id)?.folder_id;
  if (kind === 'playlist') return summary.playlists.find((playlist) => playlist.id === id)?.folder_id;
  return summary.folders.find((folder) => folder.id === id)?.parent_id;
}

/** The placement for a pointer at `relativeY` (0 top … 1 bottom) of the target row. */
export function dropPlacement(payload: AssetDragPayload, target: SidebarEntry, relativeY: number, summary: AssetsSummary): DropPlacement {
  if (payload.kind === 'sound-assets') return 'inside';
  const intoFolder =
    target.kind === 'folder' && payload.entryType !== 'folder' && containerOf(summary, payload.entryType, payload.id) !== target.assetId;
  if (intoFolder && relativeY >= 0.3 && relativeY <= 0.7) return 'inside';
  return relativeY < 0.5 ? 'before' : 'after';
}

/** The pointer's relative height in a row; 0.5 for a row without height. */
export function relativeHeight(clientY: number, box: { top: number; height: number }): number {
  return box.height > 0 ? (clientY - box.top) / box.height : 0.5;
}

export function isDropAllowed(payload: AssetDragPayload, target: SidebarEntry, placement: DropPlacement, summary: AssetsSummary): boolean {
  if (payload.kind === 'sound-assets') return target.kind === 'playlist' && placement === 'inside';
  if (payload.entryType === target.kind && payload.id === target.assetId) return false;
  const container = containerOf(summary, payload.entryType, payload.id);
  if (container === undefined) return false;
  if (placement === 'inside') return target.kind === 'folder' && payload.entryType !== 'folder' && container !== target.assetId;
  const targetContainer = containerOf(summary, target.kind, target.assetId);
  return targetContainer !== undefined && targetContainer === container;
}

/**
 * The container's full order after moving the dragged item before or after the target: every
 * chat (empty ones too), then the playlists, then the subfolders, in the user's order. Null when
 * either item is not in the container.
 */
export function reorderContainer(
  summary: AssetsSummary,
  dragged: { kind: AssetItemType; id: number },
  target: { kind: AssetItemType; id: number },
  placement: 'before' | 'after',
): { parentId: number | null; items: SidebarOrderItem[] } | null {
  const parentId = containerOf(summary, dragged.kind, dragged.id);
  if (parentId === undefined) return null;
  const members = sortByOrder(
    [
      ...summary.chats.filter((chat) => chat.folder_id === parentId).map((chat) => ({ kind: 'chat' as const, assetId: chat.id })),
      ...summary.playlists.filter((playlist) => playlist.folder_id === parentId).map((playlist) => ({ kind: 'playlist' as const, assetId: playlist.id })),
      ...summary.folders.filter((folder) => folder.parent_id === parentId).map((folder) => ({ kind: 'folder' as const, assetId: folder.id })),
    ],
    orderPositions(summary),
  );
  const same = (item: { kind: AssetItemType; assetId: number }, other: { kind: AssetItemType; id: number }) => item.kind === other.kind && item.assetId === other.id;
  const draggedIndex = members.findIndex((item) => same(item, dragged));
  if (draggedIndex < 0 || !members.some((item) => same(item, target))) return null;
  const [moved] = members.splice(draggedIndex, 1);
  const targetIndex = members.findIndex((item) => same(item, target));
  if (!moved || targetIndex < 0) return null;
  members.splice(placement === 'before' ? targetIndex : targetIndex + 1, 0, moved);
  return { parentId, items: members.map((item) => ({ itemType: item.kind, itemId: item.assetId })) };
}
