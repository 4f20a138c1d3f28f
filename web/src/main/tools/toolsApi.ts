// The requests of the tools module under /tools/. Ids in a path are URL-encoded so that they stay
// one path segment.
import { sidecarFetch, sidecarJson, type SidecarRequestOptions } from '../../desktopShell';
import type { ToolCatalog, ToolInstallationAction, ToolInstallationsAnswer, ToolJob, ToolJobAction, ToolJobsAnswer } from './toolsTypes';

const withSignal = (signal?: AbortSignal): SidecarRequestOptions => (signal ? { signal } : {});
const segment = (id: string): string => encodeURIComponent(id);

export const fetchToolCatalog = (signal?: AbortSignal): Promise<ToolCatalog> => sidecarJson('/tools/catalog', withSignal(signal));

export const refreshToolCatalog = (): Promise<ToolCatalog> => sidecarJson('/tools/catalog/refresh', { method: 'POST' });

export const fetchToolJobs = (signal?: AbortSignal): Promise<ToolJobsAnswer> => sidecarJson('/tools/jobs', withSignal(signal));

export const fetchToolInstallations = (signal?: AbortSignal): Promise<ToolInstallationsAnswer> =>
  sidecarJson('/tools/installations', withSignal(signal));

export const installToolPackage = (packageId: string, version: string): Promise<ToolJob> =>
  sidecarJson('/tools/installations', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ packageId, version }),
  });

export const runToolJobAction = (jobId: string, action: ToolJobAction): Promise<ToolJob> =>
  sidecarJson(`/tools/jobs/${segment(jobId)}/${action}`, { method: 'POST' });

export const runToolInstallationAction = (installationId: string, action: ToolInstallationAction): Promise<ToolJob> =>
  sidecarJson(`/tools/installations/${segment(installationId)}/${action}`, { method: 'POST' });

/** The answer's body is not read. */
export async function removeToolInstallation(installationId: string): Promise<void> {
  await sidecarFetch(`/tools/installations/${segment(installationId)}`, { method: 'DELETE' });
}
