import { describe, expect, it } from 'vitest';
import { isFolderNode, type SidebarNode } from './assetsTypes';
import { chat, folder, playlist, ref, summaryOf } from './summaryFixture.testkit';
import { buildSidebarSections, entryLabel, folderAncestry } from './sidebarTreeModel';

/** Each node as its id, a folder with its children: "folder-1[chat-2,playlist-3]". */
const shape = (nodes: SidebarNode[]): string[] =>
  nodes.map((node) => (isFolderNode(node) ? `${node.id}[${node.children.map((child) => child.id).join(',')}]` : node.id));

describe('the tree built from a summary', () => {
  const base = {
    chats: [chat(1, 'Talk'), chat(2, 'Empty', null, 0), chat(3, 'Filed', 10), chat(4, 'Filed empty', 10, 0)],
    playlists: [playlist(5, 'Top'), playlist(6, 'Filed', 10)],
    folders: [folder(10, 'Folder'), folder(11, 'Nested', 10), folder(12, 'Other')],
  };

  it.each<[string, Parameters<typeof summaryOf>[0], string[], string[]]>([
    [
      'without an order: chats, playlists, folders in summary order; empty chats nowhere; nested folders hidden',
      base,
      [],
      ['chat-1', 'playlist-5', 'folder-10[chat-3,playlist-6]', 'folder-12[]'],
    ],
    [
      'the order sorts across kinds; unlisted items last in their built order',
      { ...base, sidebar_order: [ref('folder', 12), ref('playlist', 5), ref('playlist', 6), ref('chat', 3)] },
      [],
      ['folder-12[]', 'playlist-5', 'chat-1', 'folder-10[playlist-6,chat-3]'],
    ],
    [
      'a pinned chat inside a folder leaves the folder; a pinned nested folder shows with its children',
      { ...base, chats: [...base.chats, chat(7, 'Deep', 11)], pins: [ref('chat', 3), ref('folder', 11), ref('playlist', 5)] },
      ['chat-3', 'folder-11[chat-7]', 'playlist-5'],
      ['chat-1', 'folder-10[playlist-6]', 'folder-12[]'],
    ],
    [
      'pins of missing items and of empty chats are skipped; a pinned top folder leaves the Library',
      { ...base, pins: [ref('chat', 2), ref('playlist', 99), ref('folder', 12), ref('chat', 1)] },
      ['folder-12[]', 'chat-1'],
      ['playlist-5', 'folder-10[chat-3,playlist-6]'],
    ],
  ])('%s', (_name, parts, pinned, library) => {
    const sections = buildSidebarSections(summaryOf(parts), {});
    expect(shape(sections.pinned)).toEqual(pinned);
    expect(shape(sections.library)).toEqual(library);
  });

  it('opens folders from the tree state only', () => {
    const sections = buildSidebarSections(summaryOf(base), { '10': true, '12': false });
    expect(sections.library.filter(isFolderNode).map((node) => [node.id, node.open])).toEqual([
      ['folder-10', true],
      ['folder-12', false],
    ]);
  });

  it('labels blank names with the untitled text of their kind', () => {
    expect([entryLabel('chat', '  '), entryLabel('playlist', null), entryLabel('folder', ' A '), entryLabel('database', '')]).toEqual([
      'Untitled Chat',
      'Untitled Playlist',
      'A',
      'Untitled Database',
    ]);
  });

  it('walks a folder up to the top and stops at a loop', () => {
    expect(folderAncestry([folder(1, 'a'), folder(2, 'b', 1), folder(3, 'c', 2)], 3)).toEqual([3, 2, 1]);
    expect(folderAncestry([folder(1, 'a', 2), folder(2, 'b', 1)], 1)).toEqual([1, 2]);
    expect(folderAncestry([folder(1, 'a')], 9)).toEqual([]);
  });
});
