// The tools module's cached queries: catalogue, jobs and installations, polled while the module
// is shown, and the refetch of the catalogue and installations when a job finishes.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { fetchToolCatalog, fetchToolInstallations, fetchToolJobs, refreshToolCatalog } from './toolsApi';
import type { ToolCatalog, ToolJob } from './toolsTypes';
import { finishedJobsSignature, jobsPollInterval } from './toolsView';

export const toolsKeys = {
  all: ['tools'],
  catalog: ['tools', 'catalog'],
  jobs: ['tools', 'jobs'],
  installations: ['tools', 'installations'],
} as const;

const catalogFreshMs = 60000;
const installationsPollMs = 60000;

export function useToolCatalog(active: boolean) {
  return useQuery({
    queryKey: toolsKeys.catalog,
    queryFn: ({ signal }) => fetchToolCatalog(signal),
    enabled: active,
    staleTime: catalogFreshMs,
    refetchInterval: catalogFreshMs,
    retry: 1,
  });
}

/** Every second while a job is active, else once a minute; never fresh. */
export function useToolJobs(active: boolean) {
  return useQuery({
    queryKey: toolsKeys.jobs,
    queryFn: ({ signal }) => fetchToolJobs(signal),
    enabled: active,
    staleTime: 0,
    refetchInterval: (query) => jobsPollInterval(query.state.data?.jobs),
  });
}

export function useToolInstallations(active: boolean) {
  return useQuery({
    queryKey: toolsKeys.installations,
    queryFn: ({ signal }) => fetchToolInstallations(signal),
    enabled: active,
    staleTime: 0,
    refetchInterval: installationsPollMs,
  });
}

/** Fetches the catalogue and installations again whenever the set of finished jobs changes. */
export function useRefetchWhenJobsFinish(jobs: readonly ToolJob[] | undefined): void {
  const queryClient = useQueryClient();
  const seen = useRef<string | null>(null);
  const signature = jobs ? finishedJobsSignature(jobs) : null;
  useEffect(() => {
    if (signature === null) return;
    const previous = seen.current;
    seen.current = signature;
    if (previous === null || previous === signature) return;
    void queryClient.invalidateQueries({ queryKey: toolsKeys.catalog });
    void queryClient.invalidateQueries({ queryKey: toolsKeys.installations });
  }, [signature, queryClient]);
}

/** "Refresh catalog": the answer replaces the cached catalogue. */
export function useRefreshToolCatalog() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: refreshToolCatalog,
    onSuccess: (catalog: ToolCatalog) => queryClient.setQueryData(toolsKeys.catalog, catalog),
  });
}
