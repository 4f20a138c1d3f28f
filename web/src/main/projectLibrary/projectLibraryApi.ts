// The requests of the project library under /project-library/. Folder ids in a path are
// URL-encoded so that they stay one path segment.
import { sidecarFetch, sidecarJson } from '../../desktopShell';
import { fetchProjectWaveform, setQueryParam } from '../../design-shell/sound';
import type {
  ProjectAnswer,
  ProjectFolderAnswer,
  ProjectLibrarySettings,
  ProjectListAnswer,
  ProjectListParams,
  ProjectSelectionLoad,
  ProjectWatchStatus,
} from './projectLibraryTypes';

const jsonBody = (method: string, body: unknown) => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});
const withSignal = (signal?: AbortSignal) => (signal ? { signal } : {});
const segment = (id: string): string => encodeURIComponent(id);

export const fetchProjectLibrarySettings = (signal?: AbortSignal): Promise<ProjectLibrarySettings> =>
  sidecarJson('/project-library/settings', withSignal(signal));

export const saveProjectLibrarySettings = (settings: Partial<ProjectLibrarySettings>): Promise<unknown> =>
  sidecarJson('/project-library/settings', jsonBody('PUT', settings));

export const createProjectFolder = (name: string): Promise<ProjectFolderAnswer> => sidecarJson('/project-library/folders', jsonBody('POST', { name }));

export const renameProjectFolder = (id: string, name: string): Promise<unknown> =>
  sidecarJson(`/project-library/folders/${segment(id)}`, jsonBody('PATCH', { name }));

export const deleteProjectFolder = (id: string): Promise<unknown> => sidecarJson(`/project-library/folders/${segment(id)}`, { method: 'DELETE' });

export const fetchProjectWatchStatus = (signal?: AbortSignal): Promise<ProjectWatchStatus> =>
  sidecarJson('/project-library/watch-status', withSignal(signal));

export function projectListPath(params: ProjectListParams): string {
  const query = new URLSearchParams();
  setQueryParam(query, 'q', params.q);
  setQueryParam(query, 'sortBy', params.sortBy);
  const text = query.toString();
  return text ? `/project-library/projects?${text}` : '/project-library/projects';
}

export const fetchProjects = (params: ProjectListParams, signal?: AbortSignal): Promise<ProjectListAnswer> =>
  sidecarJson(projectListPath(params), withSignal(signal));

export function fetchProjectDetail(path: string, root = '', signal?: AbortSignal): Promise<ProjectAnswer> {
  const query = new URLSearchParams({ path });
  setQueryParam(query, 'root', root);
  return sidecarJson(`/project-library/projects/detail?${query.toString()}`, withSignal(signal));
}

export const scanProjectLibrary = (request: Partial<ProjectLibrarySettings>): Promise<unknown> =>
  sidecarJson('/project-library/scan', jsonBody('POST', request));

export type ProjectMetadataChange = { path: string; favorite: boolean } | { path: string; status: 'Done' | 'Active' };

export const updateProjectMetadata = (change: ProjectMetadataChange): Promise<unknown> =>
  sidecarJson('/project-library/projects/metadata', jsonBody('PUT', change));

export const moveProjectToFolder = (path: string, folderId: string | null): Promise<unknown> =>
  sidecarJson('/project-library/projects/folder', jsonBody('PUT', { path, folderId }));

export const openProject = (path: string): Promise<ProjectAnswer> => sidecarJson('/project-library/projects/open', jsonBody('POST', { path }));

export { fetchProjectWaveform };

export const exportProjectPreview = (path: string): Promise<ProjectAnswer> =>
  sidecarJson('/project-library/projects/preview/export', jsonBody('POST', { path, boundsMode: 'time_sel' }));

export const loadProjectSelectionToTab = (load: ProjectSelectionLoad): Promise<unknown> =>
  sidecarJson('/project-library/projects/selection/load-to-tab', jsonBody('POST', load));

export const projectLibraryApi = {
  fetchProjectLibrarySettings,
  saveProjectLibrarySettings,
  createProjectFolder,
  renameProjectFolder,
  deleteProjectFolder,
  fetchProjectWatchStatus,
  fetchProjects,
  fetchProjectDetail,
  scanProjectLibrary,
  updateProjectMetadata,
  moveProjectToFolder,
  openProject,
  fetchProjectWaveform,
  exportProjectPreview,
  loadProjectSelectionToTab,
};
