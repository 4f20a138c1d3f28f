// The sound-database scope: which sound databases the sound library, the chat and the sound search
// work on. null means all databases; an empty list means none.
import { createContext, useContext, type ReactNode } from 'react';
import { readLocalStorage, writeLocalStorage } from '../../desktopShell/webStorage';

export interface SoundScope {
  selectedDatabaseIds: number[] | null;
  setSelectedDatabaseIds: (ids: number[] | null) => void;
}

export const soundDatabaseScopeStorageKey = 'quillarby.designShell.soundDatabaseScope';

const allDatabases: SoundScope = { selectedDatabaseIds: null, setSelectedDatabaseIds: () => {} };
const SoundScopeContext = createContext<SoundScope>(allDatabases);

export function SoundScopeProvider({ value, children }: { value: SoundScope; children: ReactNode }) {
  return <SoundScopeContext.Provider value={value}>{children}</SoundScopeContext.Provider>;
}

/** The scope of the nearest provider; outside any, all databases and a setter that does nothing. */
export const useSoundScope = (): SoundScope => useContext(SoundScopeContext);

function databaseIdOf(entry: unknown): number {
  if (typeof entry === 'number') return entry;
  if (typeof entry === 'string' && entry.trim() !== '') return Number(entry);
  return Number.NaN;
}

/**
 * A scope as the sidecar takes it: null (no list) stays null; otherwise the distinct entries that
 * are finite numbers above 0 (numbers or their text), in first-seen order. An empty result is an
 * empty scope, not all databases.
 */
export function normalizeDatabaseIds(ids: readonly unknown[] | null | undefined): number[] | null {
  if (!Array.isArray(ids)) return null;
  const seen = new Set<number>();
  for (const entry of ids) {
    const id = databaseIdOf(entry);
    if (Number.isFinite(id) && id > 0) seen.add(id);
  }
  return [...seen];
}

/** The stored scope; null (all databases) when absent, not a list or unreadable. */
export function readSoundDatabaseScope(): number[] | null {
  const stored = readLocalStorage(soundDatabaseScopeStorageKey);
  if (stored === null) return null;
  try {
    const parsed: unknown = JSON.parse(stored);
    return Array.isArray(parsed) ? normalizeDatabaseIds(parsed) : null;
  } catch {
    return null;
  }
}

/** Stores the scope; null removes it (all databases). Storage failures are ignored. */
export function writeSoundDatabaseScope(ids: number[] | null): void {
  if (ids === null) {
    try {
      window.localStorage.removeItem(soundDatabaseScopeStorageKey);
    } catch {
      // Storage blocked: the scope stays with the running page.
    }
    return;
  }
  writeLocalStorage(soundDatabaseScopeStorageKey, JSON.stringify(ids));
}
