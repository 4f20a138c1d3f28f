// The assets summary on the page's query cache and every change to it, each followed by the
// invalidations that bring the tree (and the views that show the same data) up to date.
import { useMutation, useQuery, useQueryClient, type QueryClient, type QueryKey } from '@tanstack/react-query';
import {
  addPlaylistAudio,
  createFolder,
  createPlaylist,
  deleteChat,
  deleteFolder,
  deletePlaylist,
  fetchAssetsSummary,
  pinItem,
  removePlaylistAudio,
  renameFolder,
  renamePlaylist,
  saveSidebarOrder,
  unpinItem,
  updateChat,
  updatePlaylist,
  type SidebarOrderItem,
} from './assetsApi';
import type { AssetItemType } from './assetsTypes';
import { notifyChatSessionDeleted } from '../../design-shell/chat/chatSessionDeletion';

export const assetsKeys = {
  all: ['assets'] as const,
  summary: ['assets', 'summary'] as const,
  chatSessions: ['chat', 'sessions'] as const,
  soundSearch: ['sound-library', 'search'] as const,
};

const invalidate = (client: QueryClient, keys: readonly QueryKey[]): Promise<void> =>
  Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey }))).then(() => undefined);

const assetKeys = [assetsKeys.all];
const chatKeys = [assetsKeys.all, assetsKeys.chatSessions];
const playlistAudioKeys = [assetsKeys.all, assetsKeys.soundSearch];

export interface AssetMutationOptions {
  /** false: no default error toast (the caller reports the failure itself). Default true. */
  surfaceErrors?: boolean;
}

const silenced = (options: AssetMutationOptions | undefined) => (options?.surfaceErrors === false ? { onError: () => {} } : {});

export const useAssetsSummary = () => useQuery({ queryKey: assetsKeys.summary, queryFn: fetchAssetsSummary });

function useAssetMutation<Variables, Result>(mutationFn: (variables: Variables) => Promise<Result>, keys: readonly QueryKey[], options: AssetMutationOptions | undefined) {
  const client = useQueryClient();
  return useMutation({ mutationFn, onSuccess: () => invalidate(client, keys), ...silenced(options) });
}

export const useSaveSidebarOrder = (options?: AssetMutationOptions) =>
  useAssetMutation(({ parentId, items }: { parentId: number | null; items: SidebarOrderItem[] }) => saveSidebarOrder(parentId, items), assetKeys, options);

export const useCreateFolder = (options?: AssetMutationOptions) => useAssetMutation((name: string) => createFolder(name), assetKeys, options);

export const useRenameFolder = (options?: AssetMutationOptions) => useAssetMutation(({ folderId, name }: { folderId: number; name: string }) => renameFolder(folderId, name), assetKeys, options);

export const useDeleteFolder = (options?: AssetMutationOptions) => useAssetMutation((folderId: number) => deleteFolder(folderId), assetKeys, options);

export const useCreatePlaylist = (options?: AssetMutationOptions) =>
  useAssetMutation(({ name, folderId }: { name: string; folderId?: number | null }) => createPlaylist(name, folderId), assetKeys, options);

export const useRenamePlaylist = (options?: AssetMutationOptions) =>
  useAssetMutation(({ playlistId, name }: { playlistId: number; name: string }) => renamePlaylist(playlistId, name), assetKeys, options);

export const useUpdatePlaylist = (options?: AssetMutationOptions) =>
  useAssetMutation(
    ({ playlistId, name, folderId }: { playlistId: number; name?: string; folderId?: number | null }) => updatePlaylist(playlistId, { name, folderId }),
    assetKeys,
    options,
  );

export const useDeletePlaylist = (options?: AssetMutationOptions) => useAssetMutation((playlistId: number) => deletePlaylist(playlistId), assetKeys, options);

export const useUpdateChat = (options?: AssetMutationOptions) =>
  useAssetMutation(({ chatId, title, folderId }: { chatId: number; title?: string; folderId?: number | null }) => updateChat(chatId, { title, folderId }), chatKeys, options);

export function useDeleteChat(options?: AssetMutationOptions) {
  const client = useQueryClient();
  return useMutation({
    ...silenced(options),
    mutationFn: (chatId: number) => deleteChat(chatId),
    onSuccess: (_answer, chatId) => {
      notifyChatSessionDeleted(chatId);
      return invalidate(client, chatKeys);
    },
  });
}

export const usePinItem = (options?: AssetMutationOptions) => useAssetMutation(({ itemType, itemId }: { itemType: AssetItemType; itemId: number }) => pinItem(itemType, itemId), assetKeys, options);

export const useUnpinItem = (options?: AssetMutationOptions) => useAssetMutation(({ itemType, itemId }: { itemType: AssetItemType; itemId: number }) => unpinItem(itemType, itemId), assetKeys, options);

export const useAddToPlaylist = (options?: AssetMutationOptions) =>
  useAssetMutation(({ playlistId, assetId }: { playlistId: number; assetId: number }) => addPlaylistAudio(playlistId, assetId), playlistAudioKeys, options);

export const useRemoveFromPlaylist = (options?: AssetMutationOptions) =>
  useAssetMutation(({ playlistId, assetId }: { playlistId: number; assetId: number }) => removePlaylistAudio(playlistId, assetId), playlistAudioKeys, options);
