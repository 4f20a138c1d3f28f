// The sidebar's assets as the sidecar reports them, and the entries the tree draws from them.

export type {
  AssetChatRecord,
  AssetFolderRecord,
  AssetItemRef,
  AssetItemType,
  AssetPlaylistRecord,
  AssetsSummary,
} from '../../desktopShell/assetsSummary';
import type { AssetItemType } from '../../desktopShell/assetsSummary';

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
