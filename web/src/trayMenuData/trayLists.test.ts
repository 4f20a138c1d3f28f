import { describe, expect, it } from 'vitest';
import type { AssetChatRecord, AssetFolderRecord, AssetPlaylistRecord, AssetsSummary } from '../desktopShell/assetsSummary';
import { buildTrayLists } from './trayLists';
import type { TrayRecentEntry } from './trayRecent';

const at = (hour: number) => `2026-03-01T${String(hour).padStart(2, '0')}:00:00.000Z`;
const ms = (hour: number) => Date.parse(at(hour));

const chat = (id: number, fields: Partial<AssetChatRecord> = {}): AssetChatRecord => ({
  id, title: `Chat ${id}`, message_count: 1, folder_id: null, last_opened_at: null, updated_at: null, created_at: null, ...fields,
});
const playlist = (id: number, fields: Partial<AssetPlaylistRecord> = {}): AssetPlaylistRecord => ({
  id, name: `List ${id}`, folder_id: null, updated_at: null, created_at: null, ...fields,
});
const folder = (id: number, fields: Partial<AssetFolderRecord> = {}): AssetFolderRecord => ({
  id, name: `Folder ${id}`, parent_id: null, updated_at: null, created_at: null, ...fields,
});
const summary = (parts: Partial<AssetsSummary>): AssetsSummary => ({ chats: [], playlists: [], folders: [], pins: [], sidebar_order: [], ...parts });
const local = (kind: TrayRecentEntry['kind'], id: string, openedAt: number): TrayRecentEntry => ({ kind, id, openedAt });
const keys = (items: Array<{ kind: string; id: string }>) => items.map((item) => `${item.kind}:${item.id}`);

describe('tray lists', () => {
  it('lists pins in the sidebar order and keeps them out of the recent list', () => {
    const lists = buildTrayLists(
      summary({
        chats: [chat(7, { updated_at: at(9) })],
        folders: [folder(3, { updated_at: at(8) })],
        pins: [{ item_type: 'folder', item_id: 3 }, { item_type: 'chat', item_id: 7 }, { item_type: 'playlist', item_id: 99 }],
      }),
      [local('chat', '7', ms(12))],
    );
    expect(keys(lists.pinned)).toEqual(['folder:3', 'chat:7']);
    expect(lists.recent).toEqual([]);
  });

  it('labels items with trimmed names or the untitled texts', () => {
    const { recent } = buildTrayLists(
      summary({
        chats: [chat(1, { title: '   ', updated_at: at(5) }), chat(2, { title: null, updated_at: at(4) }), chat(3, { title: '  Rain  ', updated_at: at(3) })],
        playlists: [playlist(4, { name: '', updated_at: at(2) })],
        folders: [folder(5, { name: ' ', updated_at: at(1) })],
      }),
      [],
    );
    expect(recent.map((item) => item.label)).toEqual(['Untitled Chat', 'Untitled Chat', 'Rain', 'Untitled Playlist', 'Untitled Folder']);
  });

  it.each([
    ['message_count 0', { message_count: 0 }],
    ['message_count missing', { message_count: undefined as unknown as number }],
    ['message_count null', { message_count: null as unknown as number }],
  ])('leaves out a chat with %s, even pinned or recorded', (_, fields) => {
    const lists = buildTrayLists(summary({ chats: [chat(9, { ...fields, updated_at: at(1) })], pins: [{ item_type: 'chat', item_id: 9 }] }), [local('chat', '9', 5)]);
    expect(lists).toEqual({ pinned: [], recent: [] });
  });

  it('lists a nested folder only when pinned; a top-level folder ranks by its own times', () => {
    const nested = folder(2, { parent_id: 1, updated_at: at(3) });
    const missingParent = { ...folder(4, { updated_at: at(3) }), parent_id: undefined as unknown as null };
    const top = folder(1, { created_at: at(2) });
    expect(keys(buildTrayLists(summary({ folders: [top, nested, missingParent] }), []).recent)).toEqual(['folder:1']);
    const pinned = buildTrayLists(summary({ folders: [top, nested], pins: [{ item_type: 'folder', item_id: 2 }] }), []);
    expect(keys(pinned.pinned)).toEqual(['folder:2']);
  });

  it('ranks by the larger of the local time and the first non-empty server time', () => {
    const { recent } = buildTrayLists(
      summary({
        chats: [
          chat(1, { last_opened_at: at(11) }),
          chat(2, { last_opened_at: '', updated_at: at(9), created_at: at(23) }),
          chat(3, { last_opened_at: 'not a date', updated_at: at(22) }),
        ],
        playlists: [playlist(4)],
      }),
      [local('chat', '1', ms(10)), local('module', 'tools', ms(10)), local('playlist', '4', ms(8))],
    );
    expect(recent.map((item) => [item.kind, item.id])).toEqual([
      ['chat', '1'],
      ['module', 'tools'],
      ['chat', '2'],
      ['playlist', '4'],
    ]);
    expect(recent[1]).toEqual({ kind: 'module', id: 'tools', label: 'tools' });
  });

  it('keeps the first-seen order among equal times and at most 30 items', () => {
    const chats = Array.from({ length: 35 }, (_, index) => chat(index + 1, { updated_at: at(1) }));
    const { recent } = buildTrayLists(summary({ chats }), []);
    expect(recent).toHaveLength(30);
    expect(recent.slice(0, 3).map((item) => item.id)).toEqual(['1', '2', '3']);
  });

  it('lists a module only after it was recorded, and ignores recorded items that are no candidates', () => {
    expect(buildTrayLists(summary({}), []).recent).toEqual([]);
    const { recent } = buildTrayLists(summary({}), [local('module', 'settings', 3), local('chat', '5', 2), local('module', 'tools', 1)]);
    expect(keys(recent)).toEqual(['module:tools']);
  });

  it('yields a pin listed twice twice', () => {
    const { pinned } = buildTrayLists(summary({ playlists: [playlist(2)], pins: [{ item_type: 'playlist', item_id: 2 }, { item_type: 'playlist', item_id: 2 }] }), []);
    expect(keys(pinned)).toEqual(['playlist:2', 'playlist:2']);
  });

  it.each(['chats', 'playlists', 'folders', 'pins'] as const)('fails on a summary without %s', (list) => {
    const broken = { ...summary({}), [list]: undefined } as unknown as AssetsSummary;
    expect(() => buildTrayLists(broken, [])).toThrow(list);
  });
});
