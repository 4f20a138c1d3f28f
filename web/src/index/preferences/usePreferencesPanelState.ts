// The panel's working model and baseline: built once from the preferences, the project library
// and the sound-learning data; dirty tabs announced; previews undone on close; Apply.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  accentPalette,
  accentVariableNames,
  normalizeAccent,
  readAppearance,
  usePreferences,
  useSavePreferences,
  writeAppearance,
  type Density,
  type Theme,
  type UserPreferences,
} from '../../design-shell';
import { fetchPersonalization, setPersonalizationEnabled, type PersonalizationState } from '../../design-shell/chat/personalizationApi';
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { emitPageEvent, isDesktopHost, listenPageEvent, pageEvents, replaceGlobalShortcuts, useLang } from '../../desktopShell';
import type { PreferencesTab } from '../../design-shell';
import { applyPreferences } from './applyPreferences';
import { buildBaseline, dirtyTabs, projectSection, type Lang, type PreferencesModel } from './preferencesModel';
import { useProjectLibrarySource } from './projectLibrarySource';

/** The tabs whose sections count towards the dirty set. */
export const trackedPreferencesTabs: ReadonlySet<PreferencesTab> = new Set<PreferencesTab>([
  'general',
  'bridge',
  'ai',
  'learning',
  'library',
  'audio',
  'plugins',
  'pet',
  'shortcuts',
]);

export type LearningLoad = 'loading' | 'ready' | 'failed';
export type ProjectLoad = LearningLoad;

const learningLoadFailure = (error: unknown): string =>
  error instanceof Error && error.message !== '' ? error.message : 'Failed to load sound learning data.';

const soundSearchQueryKey = ['sound-library', 'search'] as const;

/** The workbench's root: the design shell element that carries the theme and the accent. */
function workbenchRoot(): HTMLElement {
  return document.querySelector<HTMLElement>('.design-shell') ?? document.documentElement;
}

const inlineAccentVariable = (element: HTMLElement, name: string): string => element.style.getPropertyValue(name).trim();

/** The palette colour the accent swatches show as chosen: the stored accent's, else the shell's, else the first. */
function shownAccent(stored: string | null, root: HTMLElement): string {
  const shell = normalizeAccent(inlineAccentVariable(root, '--ds-accent') || getComputedStyle(root).getPropertyValue('--ds-accent'));
  const index = accentPalette.findIndex((colour) => colour === (stored ?? shell));
  return accentPalette[Math.max(index, 0)] ?? accentPalette[0];
}

function provisionalModel(lang: 'en' | 'zh'): PreferencesModel {
  const stored = readAppearance();
  const root = workbenchRoot();
  const theme: Theme = root.getAttribute('data-theme') === 'light' ? 'light' : 'dark';
  return buildBaseline({
    preferences: { api: { apiBase: 'https://api.deepseek.com/v1', model: 'deepseek-chat' }, bridge: {}, audio: {} },
    project: null,
    appearance: { theme, density: stored.density, accent: shownAccent(stored.accent, root) },
    lang,
    learningEnabled: undefined,
  });
}

/** What closing the panel puts back: the appearance stored (a null accent: none chosen) and the language. */
interface ShownAppearance {
  theme: Theme;
  density: Density;
  accent: string | null;
  lang: Lang;
}

export interface PreferencesPanelState {
  model: PreferencesModel;
  setModel: (update: (current: PreferencesModel) => PreferencesModel) => void;
  loaded: boolean;
  dirty: ReadonlySet<PreferencesTab>;
  applying: boolean;
  apply: () => Promise<void>;
  bridgeInstalled: boolean;
  /** The stored preferences as last fetched (the Bridge tab polls them). */
  preferences: UserPreferences | undefined;
  /** A deployment's folder becomes the model's and the baseline's, so it does not count as a change. */
  adoptBridgeDir: (bridgeDir: string) => void;
  /** The project-library settings: loading, read, or failed to read (the Library tab offers Retry). */
  projectLoad: ProjectLoad;
  projectError: string | null;
  reloadProject: () => void;
  learning: PersonalizationState | null;
  learningLoad: LearningLoad;
  reloadLearning: () => void;
  /** The learning data after an action that answers it (reset, import). */
  replaceLearning: (data: PersonalizationState) => void;
}

export function usePreferencesPanelState(tab: PreferencesTab, overlay: () => HTMLElement | null): PreferencesPanelState {
  const { lang, t, setLang } = useLang();
  const queryClient = useQueryClient();
  const { replaceOverrides } = useCommandSystem();
  const preferences = usePreferences(tab === 'bridge' ? 2000 : undefined);
  const savePreferences = useSavePreferences();
  const project = useProjectLibrarySource();

  const [model, setModelState] = useState<PreferencesModel>(() => provisionalModel(lang));
  const [baseline, setBaseline] = useState<PreferencesModel | null>(null);
  const [learning, setLearning] = useState<PersonalizationState | null>(null);
  const [applying, setApplying] = useState(false);
  const applyingRef = useRef(false);
  const baselineRef = useRef<PreferencesModel | null>(null);
  baselineRef.current = baseline;

  const setModel = useCallback((update: (current: PreferencesModel) => PreferencesModel) => setModelState(update), []);

  // The learning data, asked for when the panel opens and again on Retry.
  const [learningLoad, setLearningLoad] = useState<LearningLoad>('loading');
  const [learningRequest, setLearningRequest] = useState(0);
  useEffect(() => {
    let current = true;
    setLearningLoad('loading');
    fetchPersonalization().then(
      (data) => {
        if (!current) return;
        setLearning(data);
        setLearningLoad('ready');
        const base = baselineRef.current;
        if (!base) return;
        // The switch follows the loaded data unless the user has already flipped it.
        setModelState((current) => (current.learningEnabled === base.learningEnabled ? { ...current, learningEnabled: data.settings.enabled } : current));
        setBaseline((latest) => (latest ? { ...latest, learningEnabled: data.settings.enabled } : latest));
      },
      (error: unknown) => {
        if (!current) return;
        setLearningLoad('failed');
        emitPageEvent(pageEvents.toast, { message: learningLoadFailure(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [learningRequest]);
  const reloadLearning = useCallback(() => setLearningRequest((count) => count + 1), []);
  const replaceLearning = useCallback((data: PersonalizationState) => setLearning(data), []);

  const adoptBridgeDir = useCallback((bridgeDir: string) => {
    setModelState((current) => ({ ...current, bridge: { ...current.bridge, bridgeDir } }));
    setBaseline((latest) => (latest ? { ...latest, bridge: { ...latest.bridge, bridgeDir } } : latest));
  }, []);

  // The baseline, once, when the preferences are there and the project-library settings are read or
  // failed to be: a failed read leaves the library section at its defaults and uneditable until a
  // Retry reads it, so saving the library never replaces roots it did not read; the other tabs
  // work meanwhile.
  const projectLoad: ProjectLoad = project.settings ? 'ready' : project.error !== null ? 'failed' : 'loading';
  const [projectInBaseline, setProjectInBaseline] = useState(false);
  const learningEnabled = learning?.settings.enabled;
  useEffect(() => {
    if (baseline || !preferences.data || projectLoad === 'loading') return;
    // The accent is the stored one, else the palette's first: never the theme's own token.
    const stored = readAppearance();
    const built = buildBaseline({
      preferences: preferences.data,
      project: project.settings,
      appearance: { theme: stored.theme, density: stored.density, accent: stored.accent },
      lang,
      learningEnabled,
    });
    setBaseline(built);
    setModelState(built);
    setProjectInBaseline(project.settings !== null);
  }, [baseline, preferences.data, project.settings, projectLoad, lang, learningEnabled]);
  useEffect(() => {
    if (!baseline || projectInBaseline || !project.settings) return;
    const read = projectSection(project.settings);
    setBaseline((latest) => (latest ? { ...latest, project: read } : latest));
    setModelState((current) => ({ ...current, project: read }));
    setProjectInBaseline(true);
  }, [baseline, projectInBaseline, project.settings]);

  // The workbench's theme, when it changes elsewhere.
  useEffect(
    () =>
      listenPageEvent(pageEvents.themeChanged, ({ theme }) => {
        if (theme === 'dark' || theme === 'light') setModelState((current) => ({ ...current, appearance: { ...current.appearance, theme } }));
      }),
    [],
  );

  const dirty = useMemo(() => dirtyTabs(model, baseline, trackedPreferencesTabs), [model, baseline]);
  const isDirty = dirty.size > 0;
  useEffect(() => {
    emitPageEvent(pageEvents.prefsDirtyChanged, { dirty: isDirty });
  }, [isDirty]);

  // The overlay takes the accent chosen for the workbench (the theme's own accent it has by its
  // theme). On close every preview goes back to what was shown before it, also when the panel closes
  // before its data arrived: the stored appearance, no accent when none is stored, and the language.
  const setLangRef = useRef(setLang);
  setLangRef.current = setLang;
  const shownBefore = useRef<ShownAppearance | null>(null);
  shownBefore.current ??= { ...readAppearance(), lang };
  useEffect(() => {
    const element = overlay();
    const root = workbenchRoot();
    if (element) {
      for (const name of accentVariableNames) {
        const value = inlineAccentVariable(root, name);
        if (value !== '') element.style.setProperty(name, value);
      }
    }
    return () => {
      emitPageEvent(pageEvents.prefsDirtyChanged, { dirty: false });
      const shown = shownBefore.current;
      if (!shown) return;
      emitPageEvent(pageEvents.setTheme, { theme: shown.theme, persist: false });
      emitPageEvent(pageEvents.setAccent, { accent: shown.accent, persist: false });
      emitPageEvent(pageEvents.setDensity, { density: shown.density, persist: false });
      setLangRef.current(shown.lang, { persist: false });
    };
  }, [overlay]);

  const apply = useCallback(async () => {
    const base = baselineRef.current;
    if (!base || dirty.size === 0 || applyingRef.current) return;
    applyingRef.current = true;
    setApplying(true);
    try {
      const outcome = await applyPreferences(
        {
          desktop: isDesktopHost(),
          replaceGlobalShortcuts,
          savePreferences: (body) => savePreferences.mutateAsync(body),
          saveProjectLibrary: project.save,
          scanProjectLibrary: project.scan,
          saveLearning: setPersonalizationEnabled,
          writeAppearance,
          setLang: (next) => setLang(next, { persist: true }),
          replaceOverrides,
          pluginsChanged: () => emitPageEvent(pageEvents.pluginsChanged),
          markSoundSearchStale: () => void queryClient.invalidateQueries({ queryKey: soundSearchQueryKey, refetchType: 'none' }),
          t,
          lang,
        },
        { model, baseline: base, dirty, learningLoaded: learning !== null },
      );
      setBaseline(outcome.baseline);
      // An applied appearance is stored now: closing keeps it.
      if (outcome.baseline.appearance !== base.appearance) shownBefore.current = { ...outcome.baseline.appearance };
      if (outcome.learning) setLearning(outcome.learning);
      setModelState((current) => {
        let next = current;
        if (outcome.sentApiKey !== undefined && current.api.apiKey === outcome.sentApiKey) next = { ...next, api: { ...next.api, apiKey: '' } };
        if (outcome.savedProjectRoots) next = { ...next, project: { ...next.project, roots: outcome.savedProjectRoots } };
        return next;
      });
      emitPageEvent(pageEvents.toast, { message: outcome.message });
    } finally {
      applyingRef.current = false;
      setApplying(false);
    }
  }, [dirty, lang, learning, model, project.save, project.scan, queryClient, replaceOverrides, savePreferences, setLang, t]);

  return {
    model,
    setModel,
    loaded: baseline !== null,
    dirty,
    applying,
    apply,
    bridgeInstalled: preferences.data?.bridge.installed === true,
    preferences: preferences.data,
    adoptBridgeDir,
    projectLoad: projectInBaseline ? 'ready' : projectLoad === 'ready' ? 'loading' : projectLoad,
    projectError: project.error,
    reloadProject: project.reload,
    learning,
    learningLoad,
    reloadLearning,
    replaceLearning,
  };
}
