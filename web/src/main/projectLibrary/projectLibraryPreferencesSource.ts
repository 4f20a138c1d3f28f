// The project library's settings as the preferences panel edits them: its settings, their save
// and the scan after changed roots, through the project library's own cached hooks.
import { useCallback } from 'react';
import type { ProjectLibrarySettings, ProjectLibrarySource } from '../../design-shell';
import { useProjectLibraryScan, useProjectLibrarySettings, useSaveProjectLibrarySettings } from './projectLibraryQueries';

const isSettings = (value: unknown): value is Partial<ProjectLibrarySettings> => typeof value === 'object' && value !== null && !Array.isArray(value);

export function useProjectLibraryPreferencesSource(): ProjectLibrarySource {
  const query = useProjectLibrarySettings();
  const saveMutation = useSaveProjectLibrarySettings();
  const scanMutation = useProjectLibraryScan();
  const { mutateAsync: saveAsync } = saveMutation;
  const { mutateAsync: scanAsync } = scanMutation;
  const save = useCallback(
    async (settings: ProjectLibrarySettings) => {
      const answer = await saveAsync(settings);
      return isSettings(answer) ? { ...settings, ...answer } : settings;
    },
    [saveAsync],
  );
  const scan = useCallback((body: Pick<ProjectLibrarySettings, 'roots' | 'recursive' | 'sortBy'>) => scanAsync(body), [scanAsync]);
  const { refetch } = query;
  const reload = useCallback(() => void refetch(), [refetch]);
  const settings = query.data ? { roots: query.data.roots, recursive: query.data.recursive, sortBy: query.data.sortBy, watchFolder: query.data.watchFolder } : null;
  const error = query.isError && !query.isFetching ? readFailure(query.error) : null;
  return { settings: settings && stripUndefined(settings), ready: !query.isPending, error, reload, save, scan };
}

function readFailure(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function stripUndefined(settings: Partial<Record<keyof ProjectLibrarySettings, unknown>>): Partial<ProjectLibrarySettings> {
  return Object.fromEntries(Object.entries(settings).filter(([, value]) => value !== undefined)) as Partial<ProjectLibrarySettings>;
}
