// Following a screenshot capture job: what one poll's answer or failure means.
import { ApiError } from '../../desktopShell';
import { isLiveCaptureJob, type PluginCaptureJob } from './pluginTypes';

export const livePollMs = 900;
export const retryPollMs = 1800;

export interface PollDecision {
  /** Reload the catalogue: the job's progress or status changed (always on the first answer). */
  reload: boolean;
  /** The job to follow from now on; null stops following. */
  follow: PluginCaptureJob | null;
  /** When to ask again; null: no more polls. */
  nextPollMs: number | null;
  /** A failure's message for the notice line. */
  message: string | null;
}

/** A completed job counts as none. */
export const jobToFollow = (job: PluginCaptureJob | null): PluginCaptureJob | null => (job && job.status !== 'completed' ? job : null);

export function afterPollAnswer(previous: PluginCaptureJob | null, job: PluginCaptureJob): PollDecision {
  const changed = previous === null || previous.completed !== job.completed || previous.status !== job.status;
  return { reload: changed, follow: jobToFollow(job), nextPollMs: isLiveCaptureJob(job) ? livePollMs : null, message: null };
}

export function afterPollFailure(previous: PluginCaptureJob | null, error: unknown): PollDecision {
  const message = error instanceof Error ? error.message : String(error);
  if (error instanceof ApiError && error.status === 404) return { reload: false, follow: null, nextPollMs: null, message };
  return { reload: false, follow: previous, nextPollMs: retryPollMs, message };
}

/**
 * The job a page follows after asking for the jobs: the active one, else the latest, unless the
 * user dismissed that job's progress (a live job always shows).
 */
export function jobFromList(jobs: { active: PluginCaptureJob | null; latest: PluginCaptureJob | null }, dismissed: readonly string[] = []): PluginCaptureJob | null {
  const job = jobToFollow(jobs.active ?? jobs.latest ?? null);
  return job && !isLiveCaptureJob(job) && dismissed.includes(job.id) ? null : job;
}
