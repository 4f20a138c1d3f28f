// Which UCS job the page follows: the stored one, an active one the sidecar reports, or one just
// started; never a dismissed one. The panel is mounted for the whole life of the workbench.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { readLocalStorage, removeLocalStorage, writeLocalStorage } from '../../desktopShell/webStorage';
import { fetchActiveUcsJob } from '../soundLibrary/soundLibraryApi';
import { soundLibraryKeys } from '../soundLibrary/soundLibraryKeys';
import type { UcsJob } from '../soundLibrary/soundLibraryTypes';
import { isFinishedJobStatus, ucsJobStorageKey } from '../soundLibrary/ucsJobQueries';
import { addDismissedUcsJob, readDismissedUcsJobs } from './dismissedUcsJobs';

export const ucsActiveJobKey = ['sound-library', 'ucs', 'jobs', 'active'] as const;

export interface UcsJobFollowing {
  followedId: string | null;
  /** The sidecar's active-job answer (asked once on mount, again after a failed start). */
  activeJob: ReturnType<typeof useActiveUcsJob>;
  /** Follows the job unless it was dismissed; shows the panel expanded. */
  follow: (jobId: string) => void;
  dismiss: (jobId: string) => void;
  minimized: boolean;
  setMinimized: (minimized: boolean) => void;
}

function useActiveUcsJob() {
  return useQuery({
    queryKey: ucsActiveJobKey,
    queryFn: fetchActiveUcsJob,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    staleTime: Infinity,
    meta: { suppressGlobalError: true },
  });
}

export function useUcsJobFollowing(): UcsJobFollowing {
  const client = useQueryClient();
  const [dismissed, setDismissed] = useState<string[]>(readDismissedUcsJobs);
  const [followedId, setFollowedId] = useState<string | null>(() => {
    const stored = readLocalStorage(ucsJobStorageKey);
    return stored && !readDismissedUcsJobs().includes(stored) ? stored : null;
  });
  const [minimized, setMinimized] = useState(false);
  const activeJob = useActiveUcsJob();

  const follow = useCallback(
    (jobId: string) => {
      if (dismissed.includes(jobId)) return;
      setFollowedId(jobId);
      setMinimized(false);
      writeLocalStorage(ucsJobStorageKey, jobId);
    },
    [dismissed],
  );

  // Each active-job answer is taken once: a later dismissal must not bring it back expanded.
  const active: UcsJob | null | undefined = activeJob.data?.job;
  const takenAnswer = useRef<UcsJob | null | undefined>(undefined);
  useEffect(() => {
    if (takenAnswer.current === active) return;
    takenAnswer.current = active;
    if (!active || isFinishedJobStatus(active.status)) return;
    const jobId = String(active.id);
    if (dismissed.includes(jobId)) return;
    if (client.getQueryData(soundLibraryKeys.ucsJob(jobId)) === undefined) client.setQueryData(soundLibraryKeys.ucsJob(jobId), { job: active });
    follow(jobId);
  }, [active, client, dismissed, follow]);

  const dismiss = useCallback(
    (jobId: string) => {
      setDismissed((ids) => addDismissedUcsJob(ids, jobId));
      setFollowedId((current) => (current === jobId ? null : current));
      if (readLocalStorage(ucsJobStorageKey) === jobId) removeLocalStorage(ucsJobStorageKey);
      const answer = client.getQueryData<{ job: UcsJob | null }>(ucsActiveJobKey);
      if (answer?.job && String(answer.job.id) === jobId) client.setQueryData(ucsActiveJobKey, { job: null });
    },
    [client],
  );

  return { followedId, activeJob, follow, dismiss, minimized, setMinimized };
}
