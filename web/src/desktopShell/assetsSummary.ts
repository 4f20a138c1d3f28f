// The sidecar's summary of the sidebar assets (GET /assets/summary): the records both the main
// page's sidebar and the tray menu read, and the call that fetches them.
import { sidecarJson } from './sidecarApi';

export type AssetItemType = 'chat' | 'playlist' | 'folder';

export interface AssetChatRecord {
  id: number;
  title: string | null;
  message_count: number;
  folder_id: number | null;
  last_opened_at: string | null;
  updated_at: string | null;
  created_at: string | null;
}

export interface AssetPlaylistRecord {
  id: number;
  name: string;
  folder_id: number | null;
  updated_at: string | null;
  created_at: string | null;
}

export interface AssetFolderRecord {
  id: number;
  name: string;
  parent_id: number | null;
  updated_at: string | null;
  created_at: string | null;
}

export interface AssetItemRef {
  item_type: AssetItemType;
  item_id: number;
}

/** GET /assets/summary. */
export interface AssetsSummary {
  chats: AssetChatRecord[];
  playlists: AssetPlaylistRecord[];
  folders: AssetFolderRecord[];
  /** In display order. */
  pins: AssetItemRef[];
  /** An item's position is its sort key within its container; unlisted items sort last. */
  sidebar_order: AssetItemRef[];
}

/** Rejects with the client's ApiError or TransportError when the sidecar cannot answer. */
export const fetchAssetsSummary = (): Promise<AssetsSummary> => sidecarJson('/assets/summary');
