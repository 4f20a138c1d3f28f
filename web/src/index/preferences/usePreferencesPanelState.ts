// The panel's working model and baseline: built once from the preferences, the project library
// and the sound-learning data; dirty tabs announced; previews undone on close; Apply.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { accentPalette, accentVariableNames, normalizeAccent, readAppearance, usePreferences, useSavePreferences, writeAppearance, type Theme, type UserPreferences } from '../../design-shell';
import { fetchPersonalization, setPersonalizationEnabled, type PersonalizationState } from '../../design-shell/chat/personalizationApi';
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { emitPageEvent, isDesktopHost, listenPageEvent, pageEvents, replaceGlobalShortcuts, useLang } from '../../desktopShell';
import type { PreferencesTab } from '../../design-shell';
import { applyPreferences } from './applyPreferences';
import { buildBaseline, dirtyTabs, type PreferencesModel } from './preferencesModel';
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

const learningLoadFailure = (error: unknown): string =>
  error instanceof Error && error.message !== '' ? error.message : 'Failed to load sound learning data.';

const soundSearchQueryKey = ['sound-library', 'search'] as const;

/** The workbench's root: the design shell element that carries the theme and the accent. */
function workbenchRoot(): HTMLElement {
  return document.querySelector<HTMLElement>('.design-shell') ?? document.documentElement;
}

const accentVariable = (element: HTMLElement, name: string): string =>
  element.style.getPropertyValue(name).trim() || getComputedStyle(element).getPropertyValue(name).trim();

function provisionalModel(lang: 'en' | 'zh'): PreferencesModel {
  const stored = readAppearance();
  const root = workbenchRoot();
  const theme: Theme = root.getAttribute('data-theme') === 'light' ? 'light' : 'dark';
  const shellAccent = normalizeAccent(accentVariable(root, '--ds-accent'));
  const accent = stored.accent ?? shellAccent ?? accentPalette[0];
  return buildBaseline({
    preferences: { api: { apiBase: 'https://api.deepseek.com/v1', model: 'deepseek-chat' }, bridge: {}, audio: {} },
    project: null,
    appearance: { theme, density: stored.density, accent },
    lang,
    learningEnabled: undefined,
  });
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
  /** Whether the project-library settings have loaded (or failed to). */
  projectReady: boolean;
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

  // The baseline, once, when the preferences and the project-library settings are both there: a
  // failed settings load builds none, so saving the library never replaces roots it did not read.
  const learningEnabled = learning?.settings.enabled;
  useEffect(() => {
    if (baseline || !preferences.data || !project.settings) return;
    const stored = readAppearance();
    const built = buildBaseline({
      preferences: preferences.data,
      project: project.settings,
      appearance: { theme: stored.theme, density: stored.density, accent: stored.accent ?? model.appearance.accent },
      lang,
      learningEnabled,
    });
    setBaseline(built);
    setModelState(built);
  }, [baseline, preferences.data, project.settings, lang, learningEnabled, model.appearance.accent]);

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

  // The overlay takes the workbench's accent; on close every preview goes back to the baseline.
  const setLangRef = useRef(setLang);
  setLangRef.current = setLang;
  useEffect(() => {
    const element = overlay();
    const root = workbenchRoot();
    if (element) {
      for (const name of accentVariableNames) {
        const value = accentVariable(root, name);
        if (value !== '') element.style.setProperty(name, value);
      }
    }
    return () => {
      emitPageEvent(pageEvents.prefsDirtyChanged, { dirty: false });
      const base = baselineRef.current;
      if (!base) return;
      const { theme, accent, density, lang: baseLang } = base.appearance;
      emitPageEvent(pageEvents.setTheme, { theme, persist: false });
      emitPageEvent(pageEvents.setAccent, { accent, persist: false });
      emitPageEvent(pageEvents.setDensity, { density, persist: false });
      setLangRef.current(baseLang, { persist: false });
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
    projectReady: project.settings !== null,
    learning,
    learningLoad,
    reloadLearning,
    replaceLearning,
  };
}
