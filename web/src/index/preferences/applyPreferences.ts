// Apply: replaces the native toggle hot key first, saves up to three sources together, puts the
// hot key back when the preferences were not saved, then reports one summary message. Every
// effect goes through `ApplyEffects`, so the order is testable without a page.
import type { SavePreferencesBody, UserPreferences } from '../../design-shell';
import type { ShortcutOverrides } from '../../design-shell/commands/commandRegistry';
import type { PersonalizationState } from '../../design-shell/chat/personalizationApi';
import type { PreferencesTab } from '../../design-shell';
import { buildPreferencesBody, uniquePaths, type Lang, type PreferencesModel } from './preferencesModel';
import type { ProjectLibrarySettings } from './projectLibrarySource';

export interface ApplyEffects {
  desktop: boolean;
  replaceGlobalShortcuts: (overrides: Record<string, string[]>) => Promise<unknown>;
  savePreferences: (body: SavePreferencesBody) => Promise<UserPreferences>;
  saveProjectLibrary: (settings: ProjectLibrarySettings) => Promise<ProjectLibrarySettings>;
  scanProjectLibrary: (body: Pick<ProjectLibrarySettings, 'roots' | 'recursive' | 'sortBy'>) => Promise<unknown>;
  saveLearning: (enabled: boolean) => Promise<PersonalizationState>;
  writeAppearance: (appearance: Pick<PreferencesModel['appearance'], 'theme' | 'accent' | 'density'>) => void;
  setLang: (lang: Lang) => void;
  replaceOverrides: (overrides: ShortcutOverrides) => void;
  pluginsChanged: () => void;
  markSoundSearchStale: () => void;
  /** A dictionary text of the current language. */
  t: (key: string) => string;
  lang: Lang;
}

export interface ApplyRequest {
  model: PreferencesModel;
  baseline: PreferencesModel;
  dirty: ReadonlySet<PreferencesTab>;
  learningLoaded: boolean;
}

export interface ApplyOutcome {
  message: string;
  /** The baseline after Apply: sections whose save failed keep their old values (and stay dirty). */
  baseline: PreferencesModel;
  /**
   * Changes for the working model: the saved key leaves the field (null: a cleared key was
   * saved; undefined: no key was saved), roots come back normalised.
   */
  sentApiKey: string | null | undefined;
  savedProjectRoots: string[] | null;
  learning: PersonalizationState | null;
}

const learningLabel: Record<Lang, string> = { en: 'Sound learning', zh: '声音学习' };
const notSaved: Record<Lang, string> = { en: 'Some settings were not saved', zh: '部分设置未保存' };
const keyDeletionPending: Record<Lang, string> = {
  en: 'The key is disabled. The system credential could not be deleted yet; you can retry clearing it later.',
  zh: '密钥已停用，系统凭据暂未删除，可稍后重试清除。',
};
export const applyFailedMessage = 'Failed to save preferences.';

const toNativeOverrides = (overrides: ShortcutOverrides): Record<string, string[]> =>
  Object.fromEntries(Object.entries(overrides).map(([id, chords]) => [id, [...chords]]));

type Settled<T> = { ok: true; value: T } | { ok: false; error: unknown } | null;

async function settle<T>(needed: boolean, run: () => Promise<T>): Promise<Settled<T>> {
  if (!needed) return null;
  try {
    return { ok: true, value: await run() };
  } catch (error) {
    return { ok: false, error };
  }
}

const errorText = (error: unknown) => (error instanceof Error && error.message !== '' ? error.message : '');

/** A part that was not saved, with the reason its save gave when it gave one. */
function failedPart(label: string, error: unknown, lang: Lang): string {
  const reason = errorText(error).trim();
  if (!reason) return label;
  return lang === 'zh' ? `${label}（${reason}）` : `${label} (${reason})`;
}

/** Runs Apply; never throws. The message is the toast to show. */
export async function applyPreferences(effects: ApplyEffects, { model, baseline, dirty, learningLoaded }: ApplyRequest): Promise<ApplyOutcome> {
  const preferencesNeeded = (['bridge', 'ai', 'audio', 'plugins', 'pet', 'shortcuts'] as const).some((tab) => dirty.has(tab));
  const projectNeeded = dirty.has('library');
  const learningNeeded = dirty.has('learning') && learningLoaded;
  const generalDirty = dirty.has('general');
  const shortcutsChanged = JSON.stringify(model.shortcuts) !== JSON.stringify(baseline.shortcuts);
  const sentApiKey = model.api.apiKey;

  let replaced = false;
  let restored = false;
  try {
    if (effects.desktop && shortcutsChanged) {
      await effects.replaceGlobalShortcuts(toNativeOverrides(model.shortcuts));
      replaced = true;
    }

    const [preferences, project, learning] = await Promise.all([
      settle(preferencesNeeded, () => effects.savePreferences(buildPreferencesBody(model))),
      settle(projectNeeded, () => effects.saveProjectLibrary({ ...model.project })),
      settle(learningNeeded, () => effects.saveLearning(model.learningEnabled)),
    ]);

    if (preferences && !preferences.ok && replaced) {
      await effects.replaceGlobalShortcuts(toNativeOverrides(baseline.shortcuts));
      restored = true;
    }

    if (preferences?.ok) {
      if (dirty.has('plugins')) effects.pluginsChanged();
      if (dirty.has('shortcuts')) effects.replaceOverrides(model.shortcuts);
    }

    if (generalDirty) {
      const { theme, accent, density, lang } = model.appearance;
      effects.writeAppearance({ theme, accent, density });
      effects.setLang(lang);
    }

    let scanNote = '';
    let savedProjectRoots: string[] | null = null;
    let savedProject = model.project;
    if (project?.ok) {
      // Only the section's own fields: the answer also lists the project folders, which would
      // leave the section marked as changed for ever.
      const answer: Partial<ProjectLibrarySettings> = project.value ?? {};
      savedProject = {
        roots: Array.isArray(answer.roots) ? uniquePaths(answer.roots) : model.project.roots,
        recursive: answer.recursive ?? model.project.recursive,
        sortBy: answer.sortBy ?? model.project.sortBy,
        watchFolder: answer.watchFolder ?? model.project.watchFolder,
      };
      savedProjectRoots = savedProject.roots;
      const rootsChanged = JSON.stringify(savedProject.roots) !== JSON.stringify(baseline.project.roots) || savedProject.recursive !== baseline.project.recursive;
      if (rootsChanged && !savedProject.watchFolder) {
        try {
          await effects.scanProjectLibrary({ roots: savedProject.roots, recursive: savedProject.recursive, sortBy: savedProject.sortBy });
        } catch (error) {
          const text = errorText(error);
          scanNote = text ? ` Scan failed: ${text}` : ' Scan failed.';
        }
      }
    }

    let learningState: PersonalizationState | null = null;
    if (learning?.ok) {
      learningState = learning.value ?? null;
      if (model.learningEnabled !== baseline.learningEnabled) effects.markSoundSearchStale();
    }

    const next: PreferencesModel = { ...baseline };
    if (generalDirty) next.appearance = model.appearance;
    if (preferences?.ok) {
      next.api = { ...model.api, apiKey: '' };
      next.bridge = model.bridge;
      next.audio = model.audio;
      next.plugins = model.plugins;
      next.pet = model.pet;
      next.shortcuts = model.shortcuts;
    }
    if (project?.ok) next.project = savedProject;
    if (learning?.ok) next.learningEnabled = model.learningEnabled;

    const failed = [
      preferences && !preferences.ok ? failedPart(effects.t('prefs'), preferences.error, effects.lang) : null,
      project && !project.ok ? failedPart(effects.t('tabLibrary'), project.error, effects.lang) : null,
      learning && !learning.ok ? failedPart(learningLabel[effects.lang], learning.error, effects.lang) : null,
    ].filter((part): part is string => part !== null);
    let message = failed.length > 0 ? `${notSaved[effects.lang]}: ${failed.join(', ')}` : `${effects.t('saved')}${scanNote}`;
    if (preferences?.ok && preferences.value.api?.apiKeyDeletionPending === true) message += ` · ${keyDeletionPending[effects.lang]}`;

    return {
      message,
      baseline: next,
      sentApiKey: preferences?.ok && dirty.has('ai') ? sentApiKey : undefined,
      savedProjectRoots,
      learning: learningState,
    };
  } catch (error) {
    if (replaced && !restored) {
      try {
        await effects.replaceGlobalShortcuts(toNativeOverrides(baseline.shortcuts));
      } catch {
        // The second attempt's result is not reported.
      }
    }
    return { message: errorText(error) || applyFailedMessage, baseline, sentApiKey: undefined, savedProjectRoots: null, learning: null };
  }
}
