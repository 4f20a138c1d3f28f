// What the preferences panel needs of the project library, handed over by the workbench the panel
// opens in (see `PreferencesHostProvider`).
import { usePreferencesHost, type ProjectLibrarySource } from '../../design-shell';

export type { ProjectLibrarySettings, ProjectLibrarySource } from '../../design-shell';

export function useProjectLibrarySource(): ProjectLibrarySource {
  return usePreferencesHost().useProjectLibrarySource();
}
