// Following a UCS classification job: polled until it finishes or is gone, and the library's
// cached reads refreshed when it starts being followed and when it finishes.
import { useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { ApiError } from '../../desktopShell';
import { writeLocalStorage } from '../../desktopShell/webStorage';
import { cancelUcsJob, fetchUcsJob, startUcsJob } from './soundLibraryApi';
import { soundLibraryKeys } from './soundLibraryKeys';
import type { UcsJobAnswer } from './soundLibraryTypes';

export const ucsJobStorageKey = 'quillarby.soundLibrary.ucsJobId.v1';
export const ucsJobPollMs = 750;

/** Completed, cancelled or failed, in any letter case. */
export function isFinishedJobStatus(status: unknown): boolean {
  if (typeof status !== 'string') return false;
  const lower = status.toLowerCase();
  return lower === 'completed' || lower === 'cancelled' || lower === 'failed';
}

/** What a UCS job changes: databases, search results, facets, sounds and the review summary. */
export async function invalidateAfterUcsJob(client: QueryClient): Promise<void> {
  const keys = [soundLibraryKeys.databases, soundLibraryKeys.searchAll, soundLibraryKeys.facetsAll, soundLibraryKeys.assetAll, soundLibraryKeys.ucsReviewSummary];
  // Started in this order; the refetches then run side by side.
  await Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey })));
}

const isGone = (error: unknown): boolean => error instanceof ApiError && error.status === 404;

export function useUcsJob(jobId: string | number | null | undefined) {
  const client = useQueryClient();
  const hasId = jobId !== null && jobId !== undefined && jobId !== '';
  const query = useQuery({
    queryKey: soundLibraryKeys.ucsJob(hasId ? jobId : ''),
    queryFn: ({ signal }) => fetchUcsJob(jobId as string | number, signal),
    enabled: hasId,
    refetchInterval: (current) => (isFinishedJobStatus(current.state.data?.job?.status) || isGone(current.state.error) ? false : ucsJobPollMs),
    refetchIntervalInBackground: true,
    meta: { suppressGlobalError: true },
  });

  const loaded = query.data?.job !== undefined;
  const finished = isFinishedJobStatus(query.data?.job?.status);
  const lastPair = useRef<string | null>(null);
  useEffect(() => {
    if (!hasId || !loaded) return;
    const pair = JSON.stringify([String(jobId), finished]);
    if (lastPair.current === pair) return;
    lastPair.current = pair;
    void invalidateAfterUcsJob(client);
  }, [client, hasId, jobId, loaded, finished]);

  return query;
}

export function useStartUcsJob(onStarted?: (jobId: string) => void) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: startUcsJob,
    // The start dialog shows the failure in its own words.
    meta: { ownErrorHandler: true },
    onSuccess: (answer: UcsJobAnswer) => {
      const jobId = String(answer.job.id);
      client.setQueryData(soundLibraryKeys.ucsJob(jobId), answer);
      writeLocalStorage(ucsJobStorageKey, jobId);
      onStarted?.(jobId);
    },
  });
}

export function useCancelUcsJob() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (jobId: string | number) => cancelUcsJob(jobId),
    // The progress panel shows the failure in its own words.
    meta: { ownErrorHandler: true },
    onSuccess: async (answer: UcsJobAnswer, jobId) => {
      client.setQueryData(soundLibraryKeys.ucsJob(answer.job?.id ?? jobId), answer);
      if (isFinishedJobStatus(answer.job?.status)) await invalidateAfterUcsJob(client);
    },
  });
}
