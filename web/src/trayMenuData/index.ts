import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

/** Storage key of the tray's recent list. */
export const trayRecentStorageKey = 'quillarby.tray.recent.v1';
export const trayRecentLimit = 30;

export type TrayRecentKind = 'chat' | 'playlist' | 'folder' | 'module';

export interface TrayRecentRecord {
  kind: TrayRecentKind;
  id: string;
  /** Epoch milliseconds. */
  openedAt: number;
}

const recentKinds: readonly string[] = ['chat', 'playlist', 'folder', 'module'];

function isRecentRecord(value: unknown): value is TrayRecentRecord {
  if (value === null || typeof value !== 'object') return false;
  const { kind, id, openedAt } = value as Record<string, unknown>;
  return typeof kind === 'string' && recentKinds.includes(kind) && typeof id === 'string' && typeof openedAt === 'number' && Number.isFinite(openedAt);
}

/** The stored list's first 30 valid records; anything unreadable is an empty list. */
export function readTrayRecent(): TrayRecentRecord[] {
  try {
    const parsed: unknown = JSON.parse(readLocalStorage(trayRecentStorageKey) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter(isRecentRecord).slice(0, trayRecentLimit) : [];
  } catch {
    return [];
  }
}

/** Puts the item first in the tray's recent list, without an older record of it, at most 30 kept. */
export function recordTrayRecent(kind: TrayRecentKind, id: string | number, now: number = Date.now()): void {
  const key = String(id);
  const others = readTrayRecent().filter((record) => record.kind !== kind || record.id !== key);
  writeLocalStorage(trayRecentStorageKey, JSON.stringify([{ kind, id: key, openedAt: now }, ...others].slice(0, trayRecentLimit)));
}
