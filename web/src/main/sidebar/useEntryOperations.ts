// What the tree does to its entries: open, create under a free name, rename, pin and delete.
// Every failure is one toast; the mutations' own error toasts are silenced.
import { useCallback } from 'react';
import { batchNavigation, navigateTo } from '../../design-shell';
import { emitPageEvent, pageEvents } from '../../desktopShell';
import { recordTrayRecent } from '../../trayMenuData';
import type { ModuleId } from '../workbenchModules';
import type { AssetsSummary, SidebarEntry } from './assetsTypes';
import {
  useCreateFolder,
  useCreatePlaylist,
  useDeleteChat,
  useDeleteFolder,
  useDeletePlaylist,
  usePinItem,
  useRenameFolder,
  useRenamePlaylist,
  useUnpinItem,
  useUpdateChat,
  useUpdatePlaylist,
} from './assetsQueries';
import { makeUniqueName } from './makeUniqueName';
import { failureMessage, sidebarFailures } from './sidebarMessages';
import { pinKey } from './sidebarTreeModel';

const quiet = { surfaceErrors: false } as const;
const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

/** Opens a chat or playlist as one navigation step, after noting it in the tray's recent list. */
export function openSidebarEntry(entry: SidebarEntry, onSelectModule: (id: ModuleId) => void): void {
  if (entry.kind === 'folder') return;
  recordTrayRecent(entry.kind, entry.assetId);
  const label = `Open ${entry.label}`;
  if (entry.kind === 'chat') {
    const done = navigateTo(label, [
      { scope: 'app.module', to: { module: 'chat' } },
      { scope: 'chat.session', to: { chatId: entry.assetId } },
    ]);
    // Until the chat module keeps its own session scope, the chat is asked for by event.
    if (!done) {
      batchNavigation(label, () => onSelectModule('chat'));
      emitPageEvent(pageEvents.openChat, { chatId: entry.assetId });
    }
    return;
  }
  batchNavigation(label, () => {
    onSelectModule('sound_library');
    emitPageEvent(pageEvents.openPlaylist, { playlistId: entry.assetId, name: entry.label });
  });
}

export function useEntryOperations(summary: AssetsSummary | undefined) {
  const createFolder = useCreateFolder(quiet);
  const createPlaylist = useCreatePlaylist(quiet);
  const renameFolder = useRenameFolder(quiet);
  const renamePlaylist = useRenamePlaylist(quiet);
  const updateChat = useUpdateChat(quiet);
  const updatePlaylist = useUpdatePlaylist(quiet);
  const deleteFolder = useDeleteFolder(quiet);
  const deletePlaylist = useDeletePlaylist(quiet);
  const deleteChat = useDeleteChat(quiet);
  const pinItem = usePinItem(quiet);
  const unpinItem = useUnpinItem(quiet);

  /** The new folder's or playlist's entry, or null after a toasted failure. */
  const createEntry = useCallback(
    async (kind: 'folder' | 'playlist', baseName: string): Promise<SidebarEntry | null> => {
      try {
        if (kind === 'folder') {
          const names = (summary?.folders ?? []).filter((folder) => folder.parent_id === null).map((folder) => folder.name);
          const { folder } = await makeUniqueName(baseName, names, (name) => createFolder.mutateAsync(name));
          return { id: pinKey('folder', folder.id), assetId: folder.id, label: folder.name, kind: 'folder' };
        }
        const names = (summary?.playlists ?? []).filter((playlist) => playlist.folder_id === null).map((playlist) => playlist.name);
        const { playlist } = await makeUniqueName(baseName, names, (name) => createPlaylist.mutateAsync({ name }));
        return { id: pinKey('playlist', playlist.id), assetId: playlist.id, label: playlist.name, kind: 'playlist' };
      } catch (error) {
        toast(failureMessage(error, kind === 'folder' ? sidebarFailures.createFolder : sidebarFailures.createPlaylist));
        return null;
      }
    },
    [createFolder, createPlaylist, summary],
  );

  const renameEntry = useCallback(
    async (entry: SidebarEntry, text: string) => {
      const name = text.trim();
      if (!name || name === entry.label) return;
      try {
        if (entry.kind === 'folder') await renameFolder.mutateAsync({ folderId: entry.assetId, name });
        else if (entry.kind === 'playlist') await renamePlaylist.mutateAsync({ playlistId: entry.assetId, name });
        else await updateChat.mutateAsync({ chatId: entry.assetId, title: name });
      } catch (error) {
        toast(failureMessage(error, sidebarFailures.renameEntry));
      }
    },
    [renameFolder, renamePlaylist, updateChat],
  );

  const isPinned = useCallback((entry: SidebarEntry) => (summary?.pins ?? []).some((pin) => pinKey(pin.item_type, pin.item_id) === entry.id), [summary]);

  /** True when the entry was pinned (not unpinned). */
  const togglePin = useCallback(
    async (entry: SidebarEntry): Promise<boolean> => {
      const pinned = isPinned(entry);
      try {
        if (pinned) await unpinItem.mutateAsync({ itemType: entry.kind, itemId: entry.assetId });
        else await pinItem.mutateAsync({ itemType: entry.kind, itemId: entry.assetId });
        return !pinned;
      } catch (error) {
        toast(failureMessage(error, pinned ? sidebarFailures.unpin : sidebarFailures.pin));
        return false;
      }
    },
    [isPinned, pinItem, unpinItem],
  );

  const deleteEntry = useCallback(
    async (entry: SidebarEntry) => {
      try {
        if (entry.kind === 'folder') await deleteFolder.mutateAsync(entry.assetId);
        else if (entry.kind === 'playlist') await deletePlaylist.mutateAsync(entry.assetId);
        else await deleteChat.mutateAsync(entry.assetId);
      } catch (error) {
        toast(failureMessage(error, sidebarFailures.delete));
      }
    },
    [deleteChat, deleteFolder, deletePlaylist],
  );

  const moveIntoFolder = useCallback(
    (kind: 'chat' | 'playlist', id: number, folderId: number): Promise<unknown> =>
      kind === 'chat' ? updateChat.mutateAsync({ chatId: id, folderId }) : updatePlaylist.mutateAsync({ playlistId: id, folderId }),
    [updateChat, updatePlaylist],
  );

  return { createEntry, renameEntry, isPinned, togglePin, deleteEntry, moveIntoFolder };
}
