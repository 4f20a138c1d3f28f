import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ApiError, listenPageEvent, pageEvents, sidecarJson } from '../../desktopShell';
import {
  useAddToPlaylist,
  useCreateFolder,
  useCreatePlaylist,
  useDeleteChat,
  useDeleteFolder,
  useDeletePlaylist,
  usePinItem,
  useRemoveFromPlaylist,
  useRenameFolder,
  useRenamePlaylist,
  useSaveSidebarOrder,
  useUnpinItem,
  useUpdateChat,
  useUpdatePlaylist,
} from './assetsQueries';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

beforeEach(() => {
  client = createQueryClient();
  request.mockReset().mockResolvedValue({ ok: true });
});
afterEach(() => {
  cleanup();
  client.clear();
});

type Run = () => { mutateAsync: (variables: never) => Promise<unknown> };
const assets = [['assets']];
const chats = [['assets'], ['chat', 'sessions']];
const audio = [['assets'], ['sound-library', 'search']];

describe('asset mutations', () => {
  it.each<[string, Run, unknown, string, string, unknown, unknown[][]]>([
    ['order', useSaveSidebarOrder, { parentId: null, items: [{ itemType: 'chat', itemId: 2 }] }, 'PUT', '/assets/sidebar-order', { parentId: null, items: [{ itemType: 'chat', itemId: 2 }] }, assets],
    ['create folder', useCreateFolder, 'A', 'POST', '/assets/folders', { name: 'A' }, assets],
    ['rename folder', useRenameFolder, { folderId: 3, name: 'B' }, 'PATCH', '/assets/folders/3', { name: 'B' }, assets],
    ['delete folder', useDeleteFolder, 3, 'DELETE', '/assets/folders/3', undefined, assets],
    ['create playlist for the sound library', useCreatePlaylist, { name: 'P', folderId: null }, 'POST', '/assets/playlists', { name: 'P', folderId: null }, assets],
    ['create playlist', useCreatePlaylist, { name: 'P' }, 'POST', '/assets/playlists', { name: 'P' }, assets],
    ['rename playlist', useRenamePlaylist, { playlistId: 4, name: 'Q' }, 'PATCH', '/assets/playlists/4', { name: 'Q' }, assets],
    ['move playlist: only the folder is sent', useUpdatePlaylist, { playlistId: 4, folderId: 9 }, 'PATCH', '/assets/playlists/4', { folderId: 9 }, assets],
    ['delete playlist', useDeletePlaylist, 4, 'DELETE', '/assets/playlists/4', undefined, assets],
    ['rename chat: only the title is sent', useUpdateChat, { chatId: 5, title: 'T' }, 'PATCH', '/assets/chats/5', { title: 'T' }, chats],
    ['pin', usePinItem, { itemType: 'folder', itemId: 6 }, 'PUT', '/assets/pins/folder/6', undefined, assets],
    ['unpin', useUnpinItem, { itemType: 'chat', itemId: 6 }, 'DELETE', '/assets/pins/chat/6', undefined, assets],
    ['add to playlist', useAddToPlaylist, { playlistId: 4, assetId: 7 }, 'POST', '/assets/playlists/4/audio', { assetId: 7 }, audio],
    ['remove from playlist', useRemoveFromPlaylist, { playlistId: 4, assetId: 7 }, 'DELETE', '/assets/playlists/4/audio/7', undefined, audio],
  ])('%s', async (_name, hook, variables, method, path, body, invalidated) => {
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const { result } = renderHook(hook, { wrapper });
    await act(() => result.current.mutateAsync(variables as never));
    const [sentPath, options] = request.mock.calls[0] ?? [];
    expect([options?.method, sentPath]).toEqual([method, path]);
    expect(options?.body === undefined ? undefined : JSON.parse(String(options.body))).toEqual(body);
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(invalidated);
  });

  it('announces a deleted chat before refreshing, and refuses ids that are not positive integers', async () => {
    const order: string[] = [];
    const stop = listenPageEvent(pageEvents.chatSessionDeleted, ({ chatId }) => order.push(`announced ${String(chatId)}`));
    vi.spyOn(client, 'invalidateQueries').mockImplementation(async (filters) => void order.push(`invalidated ${JSON.stringify(filters?.queryKey)}`));
    const { result } = renderHook(() => useDeleteChat(), { wrapper });
    await act(() => result.current.mutateAsync(12));
    stop();
    expect(order).toEqual(['announced 12', 'invalidated ["assets"]', 'invalidated ["chat","sessions"]']);
    await expect(result.current.mutateAsync(1.5)).rejects.toThrow('Invalid asset id');
    expect(request).toHaveBeenCalledTimes(1);
  });

  it('toasts failures unless asked not to', async () => {
    const toasts: string[] = [];
    const stop = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
    request.mockRejectedValue(new ApiError({ status: 409, code: 'already_exists', message: 'A folder named "A" already exists.' }));
    const loud = renderHook(() => useCreateFolder(), { wrapper });
    const quiet = renderHook(() => useCreateFolder({ surfaceErrors: false }), { wrapper });
    await act(() => quiet.result.current.mutateAsync('A').catch(() => undefined));
    expect(toasts).toEqual([]);
    await act(() => loud.result.current.mutateAsync('A').catch(() => undefined));
    expect(toasts).toEqual(['A folder named "A" already exists.']);
    stop();
  });
});
