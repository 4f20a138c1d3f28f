// What the preferences panel needs of the project library: its settings, their save and the scan
// after changed roots. The project library's own hooks are not in this build yet, so the panel
// runs on a source that answers nothing: the "library" tab has no editor and its section is left
// out of the dirty set (see `trackedPreferencesTabs`).
export interface ProjectLibrarySettings {
  roots: string[];
  recursive: boolean;
  sortBy: string;
  watchFolder: boolean;
}

export interface ProjectLibrarySource {
  /** The loaded settings; null when this build has no project library to ask. */
  settings: Partial<ProjectLibrarySettings> | null;
  /** Whether `settings` is there yet (a source that answers nothing is ready at once). */
  ready: boolean;
  save: (settings: ProjectLibrarySettings) => Promise<ProjectLibrarySettings>;
  scan: (body: Pick<ProjectLibrarySettings, 'roots' | 'recursive' | 'sortBy'>) => Promise<unknown>;
}

const unavailable = () => Promise.reject(new Error('The project library is not available.'));

export const absentProjectLibrarySource: ProjectLibrarySource = { settings: null, ready: true, save: unavailable, scan: unavailable };

export function useProjectLibrarySource(): ProjectLibrarySource {
  return absentProjectLibrarySource;
}
