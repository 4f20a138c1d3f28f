// Live import jobs over the database list: how often the job list is polled, how a late answer is
// kept from undoing a newer one, and how running jobs show on their databases.
import type { SoundDatabase, SoundImportsAnswer } from './soundLibraryTypes';

const terminalImportStatuses = new Set(['completed', 'completed_with_errors', 'cancelled', 'failed']);

export const isTerminalImportStatus = (status: string): boolean => terminalImportStatuses.has(status);

export const activeImportPollMs = 1000;
export const idleImportPollMs = 15000;

/** Every second while a job is not finished, else every 15 s. */
export function importPollInterval(answer: SoundImportsAnswer | undefined): number {
  return answer?.jobs?.some((job) => !isTerminalImportStatus(job.status)) ? activeImportPollMs : idleImportPollMs;
}

const revisionOf = (value: { revision?: unknown } | undefined): number =>
  typeof value?.revision === 'number' && Number.isFinite(value.revision) ? value.revision : Number.NEGATIVE_INFINITY;

/**
 * The structural sharing of the imports query: an answer older than the one shown (by `revision`)
 * is dropped, and within a newer answer a job keeps its previous state when that one is newer.
 */
export function mergeImportAnswers(previous: SoundImportsAnswer | undefined, next: SoundImportsAnswer): SoundImportsAnswer {
  if (!previous || next.enabled === false) return next;
  if (revisionOf(next) < revisionOf(previous)) return previous;
  const previousJobs = new Map((previous.jobs ?? []).map((job) => [job.jobId, job]));
  let kept = false;
  const jobs = (next.jobs ?? []).map((job) => {
    const before = previousJobs.get(job.jobId);
    if (before && revisionOf(before) > revisionOf(job)) {
      kept = true;
      return before;
    }
    return job;
  });
  return kept ? { ...next, jobs } : next;
}

/** The databases with their import state taken from the live jobs (a database owned by a UCS job stays as sent). */
export function overlayDatabasesWithImports(databases: SoundDatabase[] | undefined, imports: SoundImportsAnswer | undefined): SoundDatabase[] | undefined {
  if (!databases || !imports || imports.enabled !== true) return databases;
  return databases.map((database) => {
    if (typeof database.import_state === 'string' && database.import_state.startsWith('ucs_')) return database;
    const active = (imports.jobs ?? []).filter((job) => job.databaseId === database.id && !isTerminalImportStatus(job.status));
    const running = active.find((job) => job.status !== 'pipeline_queued');
    return {
      ...database,
      available_for_use: running === undefined,
      import_state: running ? running.status : active.length > 0 ? 'pipeline_queued' : 'available',
      active_import_job_ids: active.map((job) => job.jobId),
    };
  });
}

/** The ids of the jobs that have ended in an answer. */
const endedImportJobIds = (answer: SoundImportsAnswer | undefined): Set<unknown> =>
  new Set((answer?.jobs ?? []).filter((job) => isTerminalImportStatus(job.status)).map((job) => job.jobId));

/**
 * True when `after` shows a job ended that had not ended in `before`: one seen running, or one that
 * ran and ended between two answers (a short import seen only by the idle poll).
 */
export function importJobEnded(before: SoundImportsAnswer | undefined, after: SoundImportsAnswer | undefined): boolean {
  const endedBefore = endedImportJobIds(before);
  for (const id of endedImportJobIds(after)) if (!endedBefore.has(id)) return true;
  const still = new Set((after?.jobs ?? []).map((job) => job.jobId));
  return (before?.jobs ?? []).some((job) => !isTerminalImportStatus(job.status) && !still.has(job.jobId));
}
