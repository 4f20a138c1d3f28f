// The locally kept list of recently opened items that the tray menu ranks, shared by every window
// of the program through web storage.
import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

/** Storage key of the tray's recent list. */
export const trayRecentStorageKey = 'quillarby.tray.recent.v1';
export const trayRecentLimit = 30;

export type TrayItemKind = 'chat' | 'playlist' | 'folder' | 'module';

export interface TrayRecentEntry {
  kind: TrayItemKind;
  id: string;
  /** Epoch milliseconds. */
  openedAt: number;
}

export const trayItemKinds: readonly TrayItemKind[] = ['chat', 'playlist', 'folder', 'module'];

/** Identity of an item in the tray lists: "chat:12", "module:tools". */
export const trayItemKey = (kind: string, id: string): string => `${kind}:${id}`;

function isRecentEntry(value: unknown): value is TrayRecentEntry {
  if (value === null || typeof value !== 'object') return false;
  const { kind, id, openedAt } = value as Record<string, unknown>;
  return (
    typeof kind === 'string' &&
    (trayItemKinds as readonly string[]).includes(kind) &&
    typeof id === 'string' &&
    typeof openedAt === 'number' &&
    Number.isFinite(openedAt)
  );
}

/**
 * The stored list, newest first. Only the first 30 stored entries are read; unfit ones among them
 * are dropped. Anything unreadable is an empty list.
 */
export function readTrayRecent(): TrayRecentEntry[] {
  try {
    const parsed: unknown = JSON.parse(readLocalStorage(trayRecentStorageKey) ?? '[]');
    return Array.isArray(parsed) ? parsed.slice(0, trayRecentLimit).filter(isRecentEntry) : [];
  } catch {
    return [];
  }
}

/** Puts the item first in the recent list, without an older entry of it, at most 30 kept. Never fails. */
export function recordTrayRecent(kind: TrayItemKind, id: unknown, now: number = Date.now()): void {
  const idText = String(id);
  const key = trayItemKey(kind, idText);
  const others = readTrayRecent().filter((entry) => trayItemKey(entry.kind, entry.id) !== key);
  writeLocalStorage(trayRecentStorageKey, JSON.stringify([{ kind, id: idText, openedAt: now }, ...others].slice(0, trayRecentLimit)));
}
