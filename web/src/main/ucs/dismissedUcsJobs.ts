// The UCS jobs the user dismissed: never followed again. Kept in local storage, the last 100.
import { readLocalStorage, writeLocalStorage } from '../../desktopShell/webStorage';

export const dismissedUcsJobsStorageKey = 'quillarby.soundLibrary.dismissedUcsJobs.v1';
export const dismissedUcsJobsLimit = 100;

/** The stored ids; unreadable content counts as none. */
export function readDismissedUcsJobs(): string[] {
  try {
    const parsed: unknown = JSON.parse(readLocalStorage(dismissedUcsJobsStorageKey) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

/** Adds the id (moved to the end when already there), keeps the last 100 and stores them. */
export function addDismissedUcsJob(ids: readonly string[], id: string): string[] {
  const next = [...ids.filter((other) => other !== id), id].slice(-dismissedUcsJobsLimit);
  writeLocalStorage(dismissedUcsJobsStorageKey, JSON.stringify(next));
  return next;
}
