// Small assets summaries for the sidebar's tests.
import type { AssetChatRecord, AssetFolderRecord, AssetItemRef, AssetItemType, AssetPlaylistRecord, AssetsSummary } from './assetsTypes';

const stamp = '2026-01-01T00:00:00.000Z';

export const chat = (id: number, title: string | null, folderId: number | null = null, messageCount = 1): AssetChatRecord => ({
  id,
  title,
  message_count: messageCount,
  folder_id: folderId,
  last_opened_at: stamp,
  updated_at: stamp,
  created_at: stamp,
});

export const playlist = (id: number, name: string, folderId: number | null = null): AssetPlaylistRecord => ({
  id,
  name,
  folder_id: folderId,
  updated_at: stamp,
  created_at: stamp,
});

export const folder = (id: number, name: string, parentId: number | null = null): AssetFolderRecord => ({
  id,
  name,
  parent_id: parentId,
  updated_at: stamp,
  created_at: stamp,
});

export const ref = (itemType: AssetItemType, itemId: number): AssetItemRef => ({ item_type: itemType, item_id: itemId });

export const summaryOf = (parts: Partial<AssetsSummary>): AssetsSummary => ({
  chats: [],
  playlists: [],
  folders: [],
  pins: [],
  sidebar_order: [],
  ...parts,
});
