// The preferences panel's editable model: its sections, how the baseline is built from the three
// sources, which sections differ from the baseline (by JSON text), and the save body.
import { accentPalette, defaultPluginPreferences, type Density, type PluginPreferences, type SavePreferencesBody, type Theme, type UserPreferences } from '../../design-shell';
import type { ShortcutOverrides } from '../../design-shell/commands/commandRegistry';
import type { PreferencesTab } from '../../design-shell';
import { guessLlmProvider } from './guessLlmProvider';
import type { ProjectLibrarySettings } from './projectLibrarySource';

export type Lang = 'en' | 'zh';

export interface PreferencesModel {
  plugins: PluginPreferences;
  appearance: { theme: Theme; density: Density; accent: string; lang: Lang };
  api: { provider: string; apiBase: string; model: string; apiKey: string | null; streamResponse: boolean; showTokenUsage: boolean };
  bridge: { bridgeDir: string };
  project: ProjectLibrarySettings;
  audio: { sampleRate: number; inputDevice: string; outputDevice: string };
  pet: { nickname: string; vxCallName: string; relationship: string; preferences: string };
  shortcuts: ShortcutOverrides;
  learningEnabled: boolean;
}

export type PreferencesSection = keyof PreferencesModel;

/** The tab that shows each section; a changed section marks its tab. */
export const sectionTabs: Readonly<Record<PreferencesSection, PreferencesTab>> = {
  appearance: 'general',
  bridge: 'bridge',
  api: 'ai',
  learningEnabled: 'learning',
  project: 'library',
  audio: 'audio',
  plugins: 'plugins',
  pet: 'pet',
  shortcuts: 'shortcuts',
};

export const defaultProjectSettings: Readonly<ProjectLibrarySettings> = { roots: [], recursive: true, sortBy: 'modified_desc', watchFolder: false };

/** Trimmed, without blanks, and without a path that equals an earlier one ignoring letter case. */
export function uniquePaths(paths: readonly string[]): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const path of paths) {
    const trimmed = path.trim();
    const key = trimmed.toLowerCase();
    if (trimmed === '' || seen.has(key)) continue;
    seen.add(key);
    kept.push(trimmed);
  }
  return kept;
}

export interface BaselineSources {
  preferences: UserPreferences;
  /** null: the project library answers nothing here; its defaults stand in. */
  project: Partial<ProjectLibrarySettings> | null;
  appearance: { theme: Theme; density: Density; accent: string | null };
  lang: Lang;
  learningEnabled: boolean | undefined;
}

/** The project section of settings as read (null: not read; the defaults stand in). */
export function projectSection(project: Partial<ProjectLibrarySettings> | null): ProjectLibrarySettings {
  return {
    roots: uniquePaths(project?.roots ?? []),
    recursive: project?.recursive ?? true,
    sortBy: project?.sortBy ?? defaultProjectSettings.sortBy,
    watchFolder: project?.watchFolder ?? false,
  };
}

export function buildBaseline({ preferences, project, appearance, lang, learningEnabled }: BaselineSources): PreferencesModel {
  const { api, bridge, audio } = preferences;
  const memory = preferences.pet?.memory ?? {};
  const apiBase = api.apiBase ?? '';
  const sampleRate = audio.sampleRate;
  return {
    plugins: preferences.plugins ?? { ...defaultPluginPreferences },
    appearance: { theme: appearance.theme, density: appearance.density, accent: appearance.accent ?? accentPalette[0], lang },
    api: {
      provider: guessLlmProvider(apiBase),
      apiBase,
      model: api.model ?? '',
      apiKey: '',
      streamResponse: api.streamResponse ?? true,
      showTokenUsage: api.showTokenUsage ?? true,
    },
    bridge: { bridgeDir: bridge.bridgeDir ?? '' },
    project: projectSection(project),
    audio: {
      sampleRate: typeof sampleRate === 'number' && sampleRate !== 0 ? sampleRate : 48000,
      inputDevice: audio.inputDevice ?? '',
      outputDevice: audio.outputDevice ?? '',
    },
    pet: {
      nickname: memory.nickname ?? '',
      vxCallName: memory.vxCallName ?? '',
      relationship: memory.relationship ?? '',
      preferences: memory.preferences ?? '',
    },
    shortcuts: preferences.shortcuts?.overrides ?? {},
    learningEnabled: learningEnabled ?? false,
  };
}

const sections = Object.keys(sectionTabs) as PreferencesSection[];

/**
 * The tabs whose sections differ from the baseline: JSON text per section (so the same map in
 * another key order counts as changed), the learning switch by value. Only `tracked` tabs count.
 */
export function dirtyTabs(model: PreferencesModel, baseline: PreferencesModel | null, tracked: ReadonlySet<PreferencesTab>): Set<PreferencesTab> {
  const dirty = new Set<PreferencesTab>();
  if (!baseline) return dirty;
  for (const section of sections) {
    const tab = sectionTabs[section];
    if (!tracked.has(tab)) continue;
    const changed = section === 'learningEnabled' ? model.learningEnabled !== baseline.learningEnabled : JSON.stringify(model[section]) !== JSON.stringify(baseline[section]);
    if (changed) dirty.add(tab);
  }
  return dirty;
}

/** The PUT body: all six sections; `apiKey` null deletes, a non-blank text sets (trimmed), blank keeps. */
export function buildPreferencesBody(model: PreferencesModel): SavePreferencesBody {
  const { api } = model;
  const apiBody: SavePreferencesBody['api'] = { apiBase: api.apiBase, model: api.model, streamResponse: api.streamResponse, showTokenUsage: api.showTokenUsage };
  if (api.apiKey === null) apiBody.apiKey = null;
  else if (api.apiKey.trim() !== '') apiBody.apiKey = api.apiKey.trim();
  return {
    api: apiBody,
    bridge: { bridgeDir: model.bridge.bridgeDir },
    plugins: model.plugins,
    audio: { ...model.audio },
    pet: { memory: { ...model.pet } },
    shortcuts: { version: 1, overrides: model.shortcuts },
  };
}
