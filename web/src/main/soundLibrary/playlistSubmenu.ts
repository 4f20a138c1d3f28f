// The "Add to playlist" submenu of a sound row: one item per playlist of the assets summary,
// named with its folder path, then the item that makes a new playlist.
import type { AssetFolderRecord, AssetPlaylistRecord, AssetsSummary } from '../sidebar/assetsTypes';

export interface PlaylistMenuItem {
  id: string;
  label: string;
  disabled: boolean;
  /** The playlist an item adds to. */
  playlistId?: number;
  separator?: true;
}

/** For each folder, the names from its top ancestor down to it, joined by " / "; a loop ends the chain. */
export function playlistFolderPaths(folders: readonly AssetFolderRecord[]): Map<number, string> {
  const byId = new Map(folders.map((folder) => [folder.id, folder]));
  const paths = new Map<number, string>();
  for (const folder of folders) {
    const names: string[] = [];
    const seen = new Set<number>();
    let current: AssetFolderRecord | undefined = folder;
    while (current && !seen.has(current.id)) {
      seen.add(current.id);
      names.unshift(current.name);
      current = current.parent_id === null ? undefined : byId.get(current.parent_id);
    }
    paths.set(folder.id, names.join(' / '));
  }
  return paths;
}

export interface PlaylistSubmenuState {
  summary: AssetsSummary | undefined;
  summaryFailed: boolean;
  /** The playlist the active tab shows, if any. */
  activePlaylistId: number | null;
  addRunning: boolean;
  createRunning: boolean;
  hasSelection: boolean;
  t: (key: 'soundMenuLoadingPlaylists' | 'soundMenuPlaylistsError' | 'soundMenuNoPlaylists' | 'newPlaylist') => string;
}

type PlaylistWithFolderName = AssetPlaylistRecord & { folder_name?: unknown };

export function playlistSubmenuItems(state: PlaylistSubmenuState): PlaylistMenuItem[] {
  const playlists: PlaylistWithFolderName[] = state.summary?.playlists ?? [];
  const paths = playlistFolderPaths(state.summary?.folders ?? []);
  const items: PlaylistMenuItem[] = playlists.map((playlist) => {
    const folderPath =
      playlist.folder_id === null ? '' : (paths.get(playlist.folder_id) ?? (typeof playlist.folder_name === 'string' ? playlist.folder_name : ''));
    return {
      id: `playlist-${playlist.id}`,
      label: folderPath ? `${folderPath} / ${playlist.name}` : playlist.name,
      disabled: playlist.id === state.activePlaylistId || state.addRunning,
      playlistId: playlist.id,
    };
  });
  if (items.length === 0) {
    const key = state.summary === undefined ? (state.summaryFailed ? 'soundMenuPlaylistsError' : 'soundMenuLoadingPlaylists') : 'soundMenuNoPlaylists';
    items.push({ id: 'playlist-empty', label: state.t(key), disabled: true });
  }
  items.push({ id: 'playlist-new-separator', label: '', disabled: true, separator: true });
  items.push({ id: 'playlist-new', label: `${state.t('newPlaylist')}…`, disabled: state.createRunning || !state.hasSelection });
  return items;
}
