// The tray menu's two lists: the sidebar's pins in their order, and the most recently used items,
// ranked by the local recent list and by the sidecar's own times.
import type { AssetsSummary } from '../desktopShell/assetsSummary';
import { trayItemKey, trayRecentLimit, type TrayItemKind, type TrayRecentEntry } from './trayRecent';

export interface TrayMenuItem {
  kind: TrayItemKind;
  id: string;
  /** The label before translation; a module's label is its id. */
  label: string;
}

export interface TrayLists {
  pinned: TrayMenuItem[];
  recent: TrayMenuItem[];
}

/** Modules offered as items, in this order. */
export const trayModuleIds = ['chat', 'sound_library', 'project_library', 'plugins', 'tools'] as const;

const trimmedOr = (text: unknown, fallback: string): string => (typeof text === 'string' && text.trim() !== '' ? text.trim() : fallback);

/** Milliseconds of the first non-empty time text, or null when there is none or it does not parse. */
function firstTime(...texts: Array<string | null | undefined>): number | null {
  const text = texts.find((value) => value !== null && value !== undefined && value !== '');
  if (text === undefined || text === null) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : time;
}

function requireLists(summary: AssetsSummary): void {
  for (const list of ['chats', 'playlists', 'folders', 'pins'] as const) {
    if (!Array.isArray(summary?.[list])) throw new Error(`The assets summary has no ${list} list.`);
  }
}

/** Throws when the summary lacks one of its lists. */
export function buildTrayLists(summary: AssetsSummary, recent: readonly TrayRecentEntry[]): TrayLists {
  requireLists(summary);
  const candidates = new Map<string, TrayMenuItem>();
  const add = (kind: TrayItemKind, id: string, label: string) => candidates.set(trayItemKey(kind, id), { kind, id, label });

  for (const chat of summary.chats) {
    if (Number(chat.message_count ?? 0) > 0) add('chat', String(chat.id), trimmedOr(chat.title, 'Untitled Chat'));
  }
  for (const playlist of summary.playlists) add('playlist', String(playlist.id), trimmedOr(playlist.name, 'Untitled Playlist'));
  const pinnedFolderIds = summary.pins.filter((pin) => pin.item_type === 'folder').map((pin) => pin.item_id);
  for (const folder of summary.folders) {
    if (folder.parent_id === null || pinnedFolderIds.includes(folder.id)) add('folder', String(folder.id), trimmedOr(folder.name, 'Untitled Folder'));
  }
  for (const module of trayModuleIds) add('module', module, module);

  const pinned = summary.pins.flatMap((pin) => candidates.get(trayItemKey(pin.item_type, String(pin.item_id))) ?? []);
  const pinnedKeys = new Set(pinned.map((item) => trayItemKey(item.kind, item.id)));

  const recency = new Map<string, number>();
  const rank = (key: string, time: number | null) => {
    if (time !== null) recency.set(key, Math.max(recency.get(key) ?? 0, time));
  };
  for (const entry of recent) rank(trayItemKey(entry.kind, entry.id), entry.openedAt);
  for (const chat of summary.chats) rank(trayItemKey('chat', String(chat.id)), firstTime(chat.last_opened_at, chat.updated_at, chat.created_at));
  for (const playlist of summary.playlists) rank(trayItemKey('playlist', String(playlist.id)), firstTime(playlist.updated_at, playlist.created_at));
  for (const folder of summary.folders) rank(trayItemKey('folder', String(folder.id)), firstTime(folder.updated_at, folder.created_at));

  // Array.prototype.sort is stable: equal times keep the order in which their keys were first seen.
  const recentList = [...recency.entries()]
    .filter(([key]) => candidates.has(key) && !pinnedKeys.has(key))
    .sort(([, a], [, b]) => b - a)
    .slice(0, trayRecentLimit)
    .flatMap(([key]) => candidates.get(key) ?? []);
  return { pinned, recent: recentList };
}
