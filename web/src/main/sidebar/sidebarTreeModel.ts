// The tree the sidebar draws from an assets summary: which chats show, what is pinned, the
// user's order, and the Library section with its folders.
import type { AssetChatRecord, AssetFolderRecord, AssetItemType, AssetPlaylistRecord, AssetsSummary, SidebarEntry, SidebarFolderNode, SidebarNode } from './assetsTypes';

export const pinKey = (itemType: AssetItemType, itemId: number): string => `${itemType}-${itemId}`;

const untitled: Record<AssetItemType | 'database', string> = {
  chat: 'Untitled Chat',
  playlist: 'Untitled Playlist',
  folder: 'Untitled Folder',
  database: 'Untitled Database',
};

/** The trimmed name, or the untitled text of its kind. */
export function entryLabel(kind: AssetItemType | 'database', name: string | null | undefined): string {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return trimmed || untitled[kind];
}

export const chatEntry = (chat: AssetChatRecord): SidebarEntry => ({ id: pinKey('chat', chat.id), assetId: chat.id, label: entryLabel('chat', chat.title), kind: 'chat' });
export const playlistEntry = (playlist: AssetPlaylistRecord): SidebarEntry => ({
  id: pinKey('playlist', playlist.id),
  assetId: playlist.id,
  label: entryLabel('playlist', playlist.name),
  kind: 'playlist',
});

/** Only chats with messages appear in the tree. */
export const isVisibleChat = (chat: AssetChatRecord): boolean => chat.message_count > 0;

/** Position of each item in the user's order, by pin key. */
export function orderPositions(summary: Pick<AssetsSummary, 'sidebar_order'>): Map<string, number> {
  const positions = new Map<string, number>();
  summary.sidebar_order.forEach((item, index) => {
    const key = pinKey(item.item_type, item.item_id);
    if (!positions.has(key)) positions.set(key, index);
  });
  return positions;
}

/** A stable sort by the user's order; unlisted items go last in the order they came. */
export function sortByOrder<Item extends { kind: AssetItemType; assetId: number }>(items: readonly Item[], positions: Map<string, number>): Item[] {
  const rank = (item: Item) => positions.get(pinKey(item.kind, item.assetId)) ?? Number.POSITIVE_INFINITY;
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => {
      const difference = rank(a.item) - rank(b.item);
      return difference !== 0 && !Number.isNaN(difference) ? difference : a.index - b.index;
    })
    .map(({ item }) => item);
}

export interface SidebarSections {
  pinned: SidebarNode[];
  library: SidebarNode[];
}

export function buildSidebarSections(summary: AssetsSummary, folderOpen: Record<string, boolean>): SidebarSections {
  const positions = orderPositions(summary);
  const pinned = new Set(summary.pins.map((pin) => pinKey(pin.item_type, pin.item_id)));
  const isPinned = (kind: AssetItemType, id: number) => pinned.has(pinKey(kind, id));
  const visibleChats = summary.chats.filter(isVisibleChat);

  const folderNode = (folder: AssetFolderRecord): SidebarFolderNode => {
    const chats = visibleChats.filter((chat) => chat.folder_id === folder.id && !isPinned('chat', chat.id)).map(chatEntry);
    const playlists = summary.playlists.filter((playlist) => playlist.folder_id === folder.id && !isPinned('playlist', playlist.id)).map(playlistEntry);
    return {
      id: pinKey('folder', folder.id),
      assetId: folder.id,
      label: entryLabel('folder', folder.name),
      kind: 'folder',
      open: folderOpen[String(folder.id)] === true,
      children: sortByOrder([...chats, ...playlists], positions),
    };
  };

  const topItems = sortByOrder(
    [
      ...visibleChats.filter((chat) => chat.folder_id === null && !isPinned('chat', chat.id)).map(chatEntry),
      ...summary.playlists.filter((playlist) => playlist.folder_id === null && !isPinned('playlist', playlist.id)).map(playlistEntry),
    ],
    positions,
  );
  const topFolders = sortByOrder(
    summary.folders.filter((folder) => folder.parent_id === null && !isPinned('folder', folder.id)).map(folderNode),
    positions,
  );
  const library = sortByOrder<SidebarNode>([...topItems, ...topFolders], positions);

  const pinnedNodes: SidebarNode[] = [];
  for (const pin of summary.pins) {
    if (pin.item_type === 'folder') {
      const folder = summary.folders.find((candidate) => candidate.id === pin.item_id);
      if (folder) pinnedNodes.push(folderNode(folder));
    } else if (pin.item_type === 'chat') {
      const chat = visibleChats.find((candidate) => candidate.id === pin.item_id);
      if (chat) pinnedNodes.push(chatEntry(chat));
    } else if (pin.item_type === 'playlist') {
      const playlist = summary.playlists.find((candidate) => candidate.id === pin.item_id);
      if (playlist) pinnedNodes.push(playlistEntry(playlist));
    }
  }
  return { pinned: pinnedNodes, library };
}

/** The entry of an item of the summary, or null when it is not there. */
export function findSummaryEntry(summary: AssetsSummary, kind: AssetItemType, id: number): SidebarEntry | null {
  if (kind === 'chat') {
    const chat = summary.chats.find((candidate) => candidate.id === id);
    return chat ? chatEntry(chat) : null;
  }
  if (kind === 'playlist') {
    const playlist = summary.playlists.find((candidate) => candidate.id === id);
    return playlist ? playlistEntry(playlist) : null;
  }
  const folder = summary.folders.find((candidate) => candidate.id === id);
  return folder ? { id: pinKey('folder', folder.id), assetId: folder.id, label: entryLabel('folder', folder.name), kind: 'folder' } : null;
}

/** The folder and its ancestors along `parent_id`, nearest first; a loop ends the walk. */
export function folderAncestry(folders: readonly AssetFolderRecord[], folderId: number): number[] {
  const chain: number[] = [];
  let current = folders.find((folder) => folder.id === folderId);
  while (current && !chain.includes(current.id)) {
    chain.push(current.id);
    const parentId = current.parent_id;
    current = parentId === null ? undefined : folders.find((folder) => folder.id === parentId);
  }
  return chain;
}
