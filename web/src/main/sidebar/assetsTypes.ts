// The sidebar's assets as the sidecar reports them, and the entries the tree draws from them.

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

export interface SidebarEntry {
  /** Kind, a hyphen and the numeric id: "chat-12". */
  id: string;
  assetId: number;
  label: string;
  kind: AssetItemType;
}

export interface SidebarFolderNode extends SidebarEntry {
  kind: 'folder';
  open: boolean;
  children: SidebarEntry[];
}

export type SidebarNode = SidebarEntry | SidebarFolderNode;

export interface SidebarTreeState {
  databasesOpen: boolean;
  pinnedOpen: boolean;
  libraryOpen: boolean;
  /** A missing folder id is closed. */
  folderOpen: Record<string, boolean>;
}

export const initialSidebarTreeState = (): SidebarTreeState => ({ databasesOpen: true, pinnedOpen: true, libraryOpen: true, folderOpen: {} });

export const isFolderNode = (node: SidebarNode): node is SidebarFolderNode => node.kind === 'folder' && 'children' in node;
