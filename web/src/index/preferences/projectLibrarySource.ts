// What the preferences panel needs of the project library: its settings, their save and the scan
// after changed roots, through the project library's own cached hooks.
import { useCallback } from 'react';
import { useProjectLibraryScan, useProjectLibrarySettings, useSaveProjectLibrarySettings } from '../../main/projectLibrary/projectLibraryQueries';

export interface ProjectLibrarySettings {
  roots: string[];
  recursive: boolean;
  sortBy: string;
  watchFolder: boolean;
}

export interface ProjectLibrarySource {
  /** The loaded settings; null when they could not be read (the defaults stand in). */
  settings: Partial<ProjectLibrarySettings> | null;
  /** Whether the settings request has ended, with an answer or without. */
  ready: boolean;
  save: (settings: ProjectLibrarySettings) => Promise<ProjectLibrarySettings>;
  scan: (body: Pick<ProjectLibrarySettings, 'roots' | 'recursive' | 'sortBy'>) => Promise<unknown>;
}

const isSettings = (value: unknown): value is Partial<ProjectLibrarySettings> => typeof value === 'object' && value !== null && !Array.isArray(value);

export function useProjectLibrarySource(): ProjectLibrarySource {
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
  const settings = query.data ? { roots: query.data.roots, recursive: query.data.recursive, sortBy: query.data.sortBy, watchFolder: query.data.watchFolder } : null;
  return { settings: settings && stripUndefined(settings), ready: !query.isPending, save, scan };
}

function stripUndefined(settings: Partial<Record<keyof ProjectLibrarySettings, unknown>>): Partial<ProjectLibrarySettings> {
  return Object.fromEntries(Object.entries(settings).filter(([, value]) => value !== undefined)) as Partial<ProjectLibrarySettings>;
}
