// What the preferences panel borrows from the workbench it opens over: the project library's
// settings source and the plug-ins tab's editor. The panel is a script of its own that imports
// nothing of the workbench (a script cycle between the two would cost a separate runtime script),
// so the workbench hands both over through this context.
import { createContext, useContext, type ComponentType } from 'react';
import type { PluginPreferences } from './settingsClient';

export interface ProjectLibrarySettings {
  roots: string[];
  recursive: boolean;
  sortBy: string;
  watchFolder: boolean;
}

export interface ProjectLibrarySource {
  /** The loaded settings; null until they are read (also after a failed read). */
  settings: Partial<ProjectLibrarySettings> | null;
  /** Whether the settings request has ended, with an answer or without. */
  ready: boolean;
  /** Why the last read failed; null while it loads or after an answer. */
  error: string | null;
  /** Reads the settings again (after a failed read). */
  reload: () => void;
  save: (settings: ProjectLibrarySettings) => Promise<ProjectLibrarySettings>;
  scan: (body: Pick<ProjectLibrarySettings, 'roots' | 'recursive' | 'sortBy'>) => Promise<unknown>;
}

export interface PluginSettingsEditorProps {
  value: PluginPreferences;
  onChange: (value: PluginPreferences) => void;
}

export interface PreferencesHost {
  /** A hook: the same function for the panel's whole life. */
  useProjectLibrarySource: () => ProjectLibrarySource;
  PluginSettingsEditor: ComponentType<PluginSettingsEditorProps> | null;
}

const unavailable = () => Promise.reject(new Error('The project library is not available.'));

/** A page without a project library: its defaults stand in, and saving fails. */
export const absentProjectLibrarySource: ProjectLibrarySource = { settings: {}, ready: true, error: null, reload: () => {}, save: unavailable, scan: unavailable };

const PreferencesHostContext = createContext<PreferencesHost>({ useProjectLibrarySource: () => absentProjectLibrarySource, PluginSettingsEditor: null });

export const PreferencesHostProvider = PreferencesHostContext.Provider;

export function usePreferencesHost(): PreferencesHost {
  return useContext(PreferencesHostContext);
}
