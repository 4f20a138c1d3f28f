// Following one screenshot capture job: its id kept in session storage while it is live, polled
// while the module is active, and the starts, resumes and stops of the browser.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { afterPollAnswer, afterPollFailure, jobFromList, jobToFollow } from './captureTracking';
import { cancelPluginCapture, fetchPluginCaptureJob, fetchPluginCaptureJobs, resumePluginCapture, startPluginCapture } from './pluginsApi';
import { readDismissedCaptureJobs, readFollowedCaptureJob, rememberDismissedCaptureJob, writeFollowedCaptureJob } from './pluginStorage';
import { isLiveCaptureJob, type PluginCaptureJob } from './pluginTypes';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface CaptureJobControl {
  job: PluginCaptureJob | null;
  starting: boolean;
  follow: (job: PluginCaptureJob | null) => void;
  /** Starts a job; answers the job the sidecar started, or null when refused or failed. */
  start: (ids: string[]) => Promise<PluginCaptureJob | null>;
  resume: () => Promise<void>;
  stop: () => Promise<void>;
  /** Hides the shown job's progress, also after a reload or when the jobs are asked again. */
  dismiss: () => void;
  refreshFromList: (showFailure: boolean) => Promise<void>;
}

export function useCaptureJob(active: boolean, reload: () => Promise<unknown>, setNotice: Dispatch<SetStateAction<string | null>>): CaptureJobControl {
  const [job, setJob] = useState<PluginCaptureJob | null>(null);
  const [followedId, setFollowedId] = useState<string | null>(() => readFollowedCaptureJob());
  // A resume answers the same job id: the round restarts the poll for each job handed to follow.
  const [followRound, setFollowRound] = useState(0);
  const [starting, setStarting] = useState(false);
  const pollMessage = useRef<string | null>(null);

  const follow = useCallback((next: PluginCaptureJob | null) => {
    const kept = jobToFollow(next);
    setJob(kept);
    setFollowedId(kept?.id ?? null);
    setFollowRound((round) => round + 1);
    writeFollowedCaptureJob(kept && isLiveCaptureJob(kept) ? kept.id : null);
  }, []);

  useEffect(() => {
    if (!active || !followedId) return undefined;
    let cancelled = false;
    let timer: number | undefined;
    let previous: PluginCaptureJob | null = null;
    const poll = async () => {
      try {
        const answer = await fetchPluginCaptureJob(followedId);
        if (cancelled) return;
        const failed = pollMessage.current;
        if (failed) {
          // Only the poll's own failure goes: a message put there since stays.
          setNotice((current) => (current === failed ? null : current));
          pollMessage.current = null;
        }
        const decision = afterPollAnswer(previous, answer);
        previous = answer;
        if (decision.reload) void reload();
        setJob(decision.follow);
        writeFollowedCaptureJob(decision.follow && isLiveCaptureJob(decision.follow) ? decision.follow.id : null);
        if (!decision.follow) setFollowedId(null);
        if (decision.nextPollMs !== null) timer = window.setTimeout(() => void poll(), decision.nextPollMs);
      } catch (error) {
        if (cancelled) return;
        const decision = afterPollFailure(previous, error);
        pollMessage.current = decision.message;
        setNotice(decision.message);
        if (decision.nextPollMs === null) {
          setJob(null);
          setFollowedId(null);
          writeFollowedCaptureJob(null);
        } else {
          timer = window.setTimeout(() => void poll(), decision.nextPollMs);
        }
      }
    };
    void poll();
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
  }, [active, followedId, followRound, reload, setNotice]);

  const refreshFromList = useCallback(
    async (showFailure: boolean) => {
      try {
        const jobs = await fetchPluginCaptureJobs();
        const next = jobFromList(jobs, readDismissedCaptureJobs());
        if (next || !showFailure) follow(next);
      } catch (error) {
        if (showFailure) setNotice(messageOf(error));
      }
    },
    [follow, setNotice],
  );

  const start = useCallback(
    async (ids: string[]) => {
      // Refused while any job is followed: a stopped one stays until dismissed or resumed.
      if (starting || job || ids.length === 0) return null;
      setStarting(true);
      try {
        const answer = await startPluginCapture(ids);
        follow(answer);
        if (!isLiveCaptureJob(answer)) void reload();
        return answer;
      } catch (error) {
        setNotice(messageOf(error));
        return null;
      } finally {
        setStarting(false);
      }
    },
    [follow, job, reload, setNotice, starting],
  );

  const resume = useCallback(async () => {
    if (!job || starting || isLiveCaptureJob(job)) return;
    try {
      follow(await resumePluginCapture(job.id));
    } catch (error) {
      setNotice(messageOf(error));
    }
  }, [follow, job, setNotice, starting]);

  const stop = useCallback(async () => {
    if (!job) return;
    try {
      follow(await cancelPluginCapture(job.id));
    } catch (error) {
      setNotice(messageOf(error));
    }
  }, [follow, job, setNotice]);

  // Dismissing ends the following, so a stopped, failed or interrupted job no longer blocks a
  // start; the job's id is remembered so that asking for the jobs does not bring it back.
  const dismiss = useCallback(() => {
    if (job) rememberDismissedCaptureJob(job.id);
    follow(null);
  }, [follow, job]);

  return { job, starting, follow, start, resume, stop, dismiss, refreshFromList };
}
