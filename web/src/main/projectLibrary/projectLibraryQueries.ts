// The project library's cached queries and mutations with what each one invalidates. The
// preferences panel shares the settings and scan hooks through the main window's query cache.
import { keepPreviousData, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useRef } from 'react';
import { defaultWaveformPoints } from '../../design-shell/sound';
import {
  createProjectFolder,
  deleteProjectFolder,
  exportProjectPreview,
  fetchProjectLibrarySettings,
  fetchProjects,
  fetchProjectWatchStatus,
  fetchProjectWaveform,
  loadProjectSelectionToTab,
  moveProjectToFolder,
  openProject,
  renameProjectFolder,
  saveProjectLibrarySettings,
  scanProjectLibrary,
  updateProjectMetadata,
  type ProjectMetadataChange,
} from './projectLibraryApi';
import type { ProjectLibrarySettings, ProjectListParams, ProjectSelectionLoad } from './projectLibraryTypes';

export const projectLibraryKeys = {
  all: ['project-library'],
  settings: ['project-library', 'settings'],
  watchStatus: ['project-library', 'watch-status'],
  projectsAll: ['project-library', 'projects'],
  projects: (params: ProjectListParams) => ['project-library', 'projects', params] as const,
  waveform: (path: string, maxPoints: number, version: string) => ['project-library', 'waveform', 'v1', path, maxPoints, version] as const,
} as const;

export const watchPollMs = 3000;
const waveformFreshMs = 60000;

export function useProjectLibrarySettings() {
  return useQuery({ queryKey: projectLibraryKeys.settings, queryFn: ({ signal }) => fetchProjectLibrarySettings(signal) });
}

export function useProjectWatchStatus(enabled: boolean) {
  return useQuery({
    queryKey: projectLibraryKeys.watchStatus,
    queryFn: ({ signal }) => fetchProjectWatchStatus(signal),
    enabled,
    refetchInterval: enabled ? watchPollMs : false,
  });
}

export function useProjects(params: ProjectListParams) {
  return useQuery({
    queryKey: projectLibraryKeys.projects(params),
    queryFn: ({ signal }) => fetchProjects(params, signal),
    placeholderData: keepPreviousData,
  });
}

export function useProjectWaveform(path: string, maxPoints: number = defaultWaveformPoints, version = '', enabled = true) {
  return useQuery({
    queryKey: projectLibraryKeys.waveform(path, maxPoints, version),
    queryFn: ({ signal }) => fetchProjectWaveform(path, maxPoints, signal),
    enabled: enabled && path !== '',
    staleTime: waveformFreshMs,
  });
}

/**
 * While enabled, polls the watch status and reloads every project list when the answered revision
 * differs from the previous answer; the first answer only sets the starting point. The comparison
 * runs as each answer arrives, so no answer is missed between renders.
 */
export function useProjectWatchReload(enabled: boolean): void {
  const client = useQueryClient();
  const previous = useRef<{ known: boolean; revision: string }>({ known: false, revision: '' });
  useQuery({
    queryKey: projectLibraryKeys.watchStatus,
    queryFn: async ({ signal }) => {
      const answer = await fetchProjectWatchStatus(signal);
      const revision = JSON.stringify(answer.revision ?? null);
      const last = previous.current;
      previous.current = { known: true, revision };
      if (last.known && last.revision !== revision) void client.invalidateQueries({ queryKey: projectLibraryKeys.projectsAll });
      return answer;
    },
    enabled,
    refetchInterval: enabled ? watchPollMs : false,
  });
}

function useInvalidating<TArgs, TResult>(run: (args: TArgs) => Promise<TResult>, keys: ReadonlyArray<readonly unknown[]>, errors: 'toast' | 'caller' = 'toast') {
  const client = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: async () => {
      await Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey })));
    },
    // The project library reports these failures itself (with its own texts, and a folder name
    // that already exists is retried under the next name): no second toast from the cache.
    ...(errors === 'caller' ? { onError: () => undefined } : {}),
  });
}

export const useSaveProjectLibrarySettings = () =>
  useInvalidating((settings: Partial<ProjectLibrarySettings>) => saveProjectLibrarySettings(settings), [projectLibraryKeys.all]);

export const useCreateProjectFolder = () => useInvalidating((name: string) => createProjectFolder(name), [projectLibraryKeys.settings], 'caller');

export const useRenameProjectFolder = () =>
  useInvalidating(({ folderId, name }: { folderId: string; name: string }) => renameProjectFolder(folderId, name), [projectLibraryKeys.projectsAll, projectLibraryKeys.settings], 'caller');

export const useDeleteProjectFolder = () =>
  useInvalidating((folderId: string) => deleteProjectFolder(folderId), [projectLibraryKeys.projectsAll, projectLibraryKeys.settings], 'caller');

export const useMoveProjectToFolder = () =>
  useInvalidating(({ path, folderId }: { path: string; folderId: string | null }) => moveProjectToFolder(path, folderId), [projectLibraryKeys.projectsAll], 'caller');

export const useProjectLibraryScan = () =>
  useInvalidating((request: Partial<ProjectLibrarySettings>) => scanProjectLibrary(request), [projectLibraryKeys.all]);

export const useUpdateProjectMetadata = () => useInvalidating((change: ProjectMetadataChange) => updateProjectMetadata(change), [projectLibraryKeys.all], 'caller');

export const useOpenProject = () => useInvalidating((path: string) => openProject(path), [projectLibraryKeys.all], 'caller');

export const useExportProjectPreview = () => useInvalidating((path: string) => exportProjectPreview(path), [projectLibraryKeys.all], 'caller');

export const useLoadSelectionToTab = () => useInvalidating((load: ProjectSelectionLoad) => loadProjectSelectionToTab(load), [], 'caller');
