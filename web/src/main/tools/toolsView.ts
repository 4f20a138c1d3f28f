// What the tools panel lists: the filtered catalogue, installed earlier versions, other open jobs,
// the job of an item, and how often jobs are polled.
import { isActiveToolJob, isFinishedToolJob, isOpenToolJob, type ToolInstallation, type ToolJob, type ToolPackage } from './toolsTypes';

export type ToolFilter = 'all' | 'recommended' | 'installed';
export const toolFilters: readonly ToolFilter[] = ['all', 'recommended', 'installed'];

export const activeJobsPollMs = 1000;
export const idleJobsPollMs = 60000;

type Item = { packageId: string; version: string };
const sameItem = (a: Item, b: Item): boolean => a.packageId === b.packageId && a.version === b.version;

export function filterToolPackages(packages: readonly ToolPackage[], filter: ToolFilter, search: string): ToolPackage[] {
  const needle = search.trim().toLowerCase();
  return packages.filter((item) => {
    if (filter === 'recommended' && item.assessment?.status !== 'recommended') return false;
    if (filter === 'installed' && item.installationStatus === 'not_managed') return false;
    const haystack = [item.name, item.descriptionZh, item.descriptionEn, item.publisher].join(' ').toLowerCase();
    return haystack.includes(needle);
  });
}

/**
 * Installations that match no catalogue package, listed under "installed" only. Their search is
 * lower-cased but not trimmed, so a search ending in a blank finds none of them.
 */
export function earlierVersions(
  installations: readonly ToolInstallation[],
  packages: readonly ToolPackage[],
  filter: ToolFilter,
  search: string,
): ToolInstallation[] {
  if (filter !== 'installed') return [];
  const needle = search.toLowerCase();
  return installations.filter(
    (installation) =>
      !packages.some((item) => sameItem(item, installation)) &&
      `${installation.packageId} ${installation.version}`.toLowerCase().includes(needle),
  );
}

/** Open jobs of items that neither the catalogue nor a listed earlier version shows. */
export function otherOpenJobs(jobs: readonly ToolJob[], packages: readonly ToolPackage[], listedEarlier: readonly ToolInstallation[]): ToolJob[] {
  return jobs.filter(
    (job) => isOpenToolJob(job) && !packages.some((item) => sameItem(item, job)) && !listedEarlier.some((installation) => sameItem(installation, job)),
  );
}

/** The last job in the answer for the item. */
export function lastJobFor(jobs: readonly ToolJob[], item: Item): ToolJob | undefined {
  let found: ToolJob | undefined;
  for (const job of jobs) if (sameItem(job, item)) found = job;
  return found;
}

/** The finished jobs as id and state pairs in answer order; a change means something finished. */
export function finishedJobsSignature(jobs: readonly ToolJob[]): string {
  return JSON.stringify(jobs.filter(isFinishedToolJob).map((job) => [job.jobId, job.state]));
}

/** Every second while a job is active, else once a minute. */
export function jobsPollInterval(jobs: readonly ToolJob[] | undefined): number {
  return jobs?.some(isActiveToolJob) ? activeJobsPollMs : idleJobsPollMs;
}
