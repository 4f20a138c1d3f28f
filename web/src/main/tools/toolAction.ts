// One press of an item's button as a request, and what a successful answer does to the cache.
import type { QueryClient } from '@tanstack/react-query';
import { installToolPackage, removeToolInstallation, runToolInstallationAction, runToolJobAction } from './toolsApi';
import { toolsKeys } from './toolsQueries';
import type { ToolJob, ToolJobsAnswer } from './toolsTypes';

export const unavailableActionMessage = 'Unavailable action';

export interface ToolActionTarget {
  packageId: string;
  version: string;
  installationId?: string;
  job?: ToolJob;
}

/** Maps an action to its request; an action that does not fit the item fails before any request. */
export function runToolAction(action: string, target: ToolActionTarget): Promise<ToolJob | void> {
  const { installationId, job } = target;
  switch (action) {
    case 'install':
      return installToolPackage(target.packageId, target.version);
    case 'remove':
      if (installationId) return removeToolInstallation(installationId);
      break;
    case 'verify':
    case 'repair':
      if (installationId) return runToolInstallationAction(installationId, action);
      break;
    case 'pause':
    case 'resume':
    case 'cancel':
    case 'retry':
      if (job) return runToolJobAction(job.jobId, action);
      break;
  }
  return Promise.reject(new Error(unavailableActionMessage));
}

const isToolJob = (value: unknown): value is ToolJob =>
  typeof value === 'object' && value !== null && typeof (value as { jobId?: unknown }).jobId === 'string';

/** The answered job replaces the cached one with its id (or joins the end); then all of /tools is fetched again. */
export function applyToolActionAnswer(queryClient: QueryClient, answer: unknown): void {
  if (isToolJob(answer)) {
    queryClient.setQueryData<ToolJobsAnswer>(toolsKeys.jobs, (cached) => {
      const jobs = (cached?.jobs ?? []).filter((job) => job.jobId !== answer.jobId);
      return { ...cached, jobs: [...jobs, answer] };
    });
  }
  void queryClient.invalidateQueries({ queryKey: toolsKeys.all });
}
