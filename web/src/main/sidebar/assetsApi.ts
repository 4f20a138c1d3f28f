// The sidecar's /assets/ endpoints. Bodies are JSON; keys without a value are not sent. Every
// answer is read as JSON, DELETE included. Failures are the client's ApiError and TransportError.
import { sidecarJson, type SidecarRequestOptions } from '../../desktopShell';
import { fetchAssetsSummary } from '../../desktopShell/assetsSummary';
import type { AssetFolderRecord, AssetItemType, AssetPlaylistRecord } from './assetsTypes';

const jsonBody = (method: string, body: Record<string, unknown>): SidecarRequestOptions => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(Object.fromEntries(Object.entries(body).filter(([, value]) => value !== undefined))),
});
const bodiless = (method: string): SidecarRequestOptions => ({ method });

// Numeric ids go into paths as numbers only; anything else could reach another route.
const pathId = (id: number): string => {
  if (!Number.isSafeInteger(id) || id <= 0) throw new Error(`Invalid asset id: ${String(id)}`);
  return String(id);
};

export interface SidebarOrderItem {
  itemType: AssetItemType;
  itemId: number;
}

export { fetchAssetsSummary };

export const saveSidebarOrder = (parentId: number | null, items: SidebarOrderItem[]): Promise<unknown> =>
  sidecarJson('/assets/sidebar-order', jsonBody('PUT', { parentId, items }));

export const createFolder = (name: string): Promise<{ folder: AssetFolderRecord }> => sidecarJson('/assets/folders', jsonBody('POST', { name }));

export const renameFolder = (folderId: number, name: string): Promise<unknown> =>
  sidecarJson(`/assets/folders/${pathId(folderId)}`, jsonBody('PATCH', { name }));

export const deleteFolder = (folderId: number): Promise<unknown> => sidecarJson(`/assets/folders/${pathId(folderId)}`, bodiless('DELETE'));

export const createPlaylist = (name: string, folderId?: number | null): Promise<{ playlist: AssetPlaylistRecord }> =>
  sidecarJson('/assets/playlists', jsonBody('POST', { name, folderId }));

export const renamePlaylist = (playlistId: number, name: string): Promise<unknown> =>
  sidecarJson(`/assets/playlists/${pathId(playlistId)}`, jsonBody('PATCH', { name }));

export const updatePlaylist = (playlistId: number, change: { name?: string; folderId?: number | null }): Promise<unknown> =>
  sidecarJson(`/assets/playlists/${pathId(playlistId)}`, jsonBody('PATCH', { name: change.name, folderId: change.folderId }));

export const deletePlaylist = (playlistId: number): Promise<unknown> => sidecarJson(`/assets/playlists/${pathId(playlistId)}`, bodiless('DELETE'));

export const addPlaylistAudio = (playlistId: number, assetId: number): Promise<unknown> =>
  sidecarJson(`/assets/playlists/${pathId(playlistId)}/audio`, jsonBody('POST', { assetId }));

export const removePlaylistAudio = (playlistId: number, assetId: number): Promise<unknown> =>
  sidecarJson(`/assets/playlists/${pathId(playlistId)}/audio/${pathId(assetId)}`, bodiless('DELETE'));

export const updateChat = (chatId: number, change: { title?: string; folderId?: number | null }): Promise<unknown> =>
  sidecarJson(`/assets/chats/${pathId(chatId)}`, jsonBody('PATCH', { title: change.title, folderId: change.folderId }));

export const deleteChat = (chatId: number): Promise<unknown> => sidecarJson(`/assets/chats/${pathId(chatId)}`, bodiless('DELETE'));

const itemTypes: readonly AssetItemType[] = ['chat', 'playlist', 'folder'];
const pinPath = (itemType: AssetItemType, itemId: number): string => {
  if (!itemTypes.includes(itemType)) throw new Error(`Invalid item type: ${String(itemType)}`);
  return `/assets/pins/${itemType}/${pathId(itemId)}`;
};

export const pinItem = (itemType: AssetItemType, itemId: number): Promise<unknown> => sidecarJson(pinPath(itemType, itemId), bodiless('PUT'));

export const unpinItem = (itemType: AssetItemType, itemId: number): Promise<unknown> => sidecarJson(pinPath(itemType, itemId), bodiless('DELETE'));

/** The assetsApi namespace, for callers that prefer one import. */
export const assetsApi = {
  fetchAssetsSummary,
  saveSidebarOrder,
  createFolder,
  renameFolder,
  deleteFolder,
  createPlaylist,
  renamePlaylist,
  updatePlaylist,
  deletePlaylist,
  addPlaylistAudio,
  removePlaylistAudio,
  updateChat,
  deleteChat,
  pinItem,
  unpinItem,
};
