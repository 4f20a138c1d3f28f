// The pipeline jobs the user closed, kept across reloads so that finished jobs stay out of sight.
export const dismissedImportJobsKey = 'quillarby:dismissed-import-jobs';
export const dismissedImportJobsLimit = 100;

const isJobId = (value: unknown): value is number => typeof value === 'number' && Number.isSafeInteger(value) && value > 0;

/** The stored ids; unreadable content counts as none. */
export function readDismissedImportJobs(): number[] {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(dismissedImportJobsKey) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter(isJobId) : [];
  } catch {
    return [];
  }
}

/** Adds `jobId` and stores the last 100; answers the new list. Storage errors are ignored. */
export function dismissImportJob(current: readonly number[], jobId: number): number[] {
  const next = [...current.filter((id) => id !== jobId), jobId].slice(-dismissedImportJobsLimit);
  try {
    window.localStorage.setItem(dismissedImportJobsKey, JSON.stringify(next));
  } catch {
    // The list then lives until the page reloads.
  }
  return next;
}
