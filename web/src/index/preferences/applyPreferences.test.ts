import { describe, expect, it } from 'vitest';
import { ApiError } from '../../desktopShell';
import type { SavePreferencesBody, UserPreferences } from '../../design-shell';
import type { PreferencesTab } from '../../design-shell';
import { applyFailedMessage, applyPreferences, type ApplyEffects } from './applyPreferences';
import { buildBaseline, type PreferencesModel } from './preferencesModel';

const stored: UserPreferences = { api: { apiBase: 'https://api.deepseek.com/v1', model: 'deepseek-chat' }, bridge: {}, audio: {} };
const baseline = buildBaseline({
  preferences: { ...stored, shortcuts: { version: 1, overrides: { 'app.window.toggleVisibility': ['Primary+Shift+KeyR'] } } },
  project: { roots: ['/p'] },
  appearance: { theme: 'dark', density: 'roomy', accent: null },
  lang: 'en',
  learningEnabled: true,
});

const dictionary: Record<string, string> = { prefs: 'Preferences', tabLibrary: 'Project Library', saved: 'Preferences saved' };

/** Effects that record every call in order; a named call fails as the test says. */
function recordingEffects(fail: Partial<Record<'hotkey' | 'hotkeyRollback' | 'preferences' | 'project' | 'scan' | 'learning', unknown>> = {}, answer: Partial<UserPreferences> = {}) {
  const calls: string[] = [];
  let hotkeyCalls = 0;
  const effects: ApplyEffects = {
    desktop: true,
    replaceGlobalShortcuts: async (overrides) => {
      hotkeyCalls += 1;
      calls.push(`hotkey ${overrides['app.window.toggleVisibility']?.join(',') ?? '-'}`);
      const failure = hotkeyCalls === 1 ? fail.hotkey : fail.hotkeyRollback;
      if (failure !== undefined) throw failure;
      return {};
    },
    savePreferences: async (body: SavePreferencesBody) => {
      calls.push(`preferences ${JSON.stringify(body.shortcuts.overrides)}`);
      if (fail.preferences !== undefined) throw fail.preferences;
      return { ...stored, ...answer };
    },
    saveProjectLibrary: async (settings) => {
      calls.push('project');
      if (fail.project !== undefined) throw fail.project;
      return { ...settings, roots: settings.roots.map((root) => root.trim()) };
    },
    scanProjectLibrary: async () => {
      calls.push('scan');
      if (fail.scan !== undefined) throw fail.scan;
    },
    saveLearning: async (enabled) => {
      calls.push(`learning ${enabled}`);
      if (fail.learning !== undefined) throw fail.learning;
      return { settings: { enabled, paused: !enabled }, stats: { effectiveSelections: 0 } };
    },
    writeAppearance: () => calls.push('appearance'),
    setLang: (lang) => calls.push(`lang ${lang}`),
    replaceOverrides: () => calls.push('overrides'),
    pluginsChanged: () => calls.push('plugins-changed'),
    markSoundSearchStale: () => calls.push('search-stale'),
    t: (key) => dictionary[key] ?? key,
    lang: 'en',
  };
  return { effects, calls };
}

const withChord = (chord: string): PreferencesModel => ({ ...baseline, shortcuts: { 'app.window.toggleVisibility': [chord] } });
const dirty = (...tabs: PreferencesTab[]) => new Set<PreferencesTab>(tabs);

describe('applyPreferences', () => {
  it('replaces the hot key before the saves and takes the new chords into the page after', async () => {
    const { effects, calls } = recordingEffects();
    const model = withChord('Alt+KeyK');
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('shortcuts'), learningLoaded: true });
    expect(calls).toEqual(['hotkey Alt+KeyK', 'preferences {"app.window.toggleVisibility":["Alt+KeyK"]}', 'overrides']);
    expect(outcome.message).toBe('Preferences saved');
    expect(outcome.baseline.shortcuts).toEqual(model.shortcuts);
  });

  it('puts the old hot key back when the preferences are not saved, and keeps the tab changed', async () => {
    const { effects, calls } = recordingEffects({ preferences: 'refused' });
    const model = { ...withChord('Alt+KeyK'), appearance: { ...baseline.appearance, theme: 'light' as const } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('shortcuts', 'general'), learningLoaded: true });
    expect(calls).toEqual(['hotkey Alt+KeyK', 'preferences {"app.window.toggleVisibility":["Alt+KeyK"]}', 'hotkey Primary+Shift+KeyR', 'appearance', 'lang en']);
    // A failure without a message is named alone.
    expect(outcome.message).toBe('Some settings were not saved: Preferences');
    expect(outcome.baseline.shortcuts).toEqual(baseline.shortcuts);
    expect(outcome.baseline.appearance.theme).toBe('light');
  });

  it('saves nothing at all, not even the appearance, when the hot key is refused', async () => {
    // The host's refusal reaches the page as a plain text, not an error object.
    const { effects, calls } = recordingEffects({ hotkey: 'Unable to register global shortcut: taken' });
    const model = { ...withChord('Alt+KeyK'), appearance: { ...baseline.appearance, theme: 'light' as const } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('shortcuts', 'general'), learningLoaded: true });
    expect(calls).toEqual(['hotkey Alt+KeyK']);
    expect(outcome.message).toBe(applyFailedMessage);
    expect(outcome.baseline).toBe(baseline);
  });

  it('tries the old hot key once more when putting it back fails, and shows that error', async () => {
    const { effects, calls } = recordingEffects({ preferences: new Error('500'), hotkeyRollback: new Error('Unable to register global shortcut: gone') });
    const outcome = await applyPreferences(effects, { model: withChord('Alt+KeyK'), baseline, dirty: dirty('shortcuts'), learningLoaded: true });
    expect(calls).toEqual(['hotkey Alt+KeyK', 'preferences {"app.window.toggleVisibility":["Alt+KeyK"]}', 'hotkey Primary+Shift+KeyR', 'hotkey Primary+Shift+KeyR']);
    expect(outcome.message).toBe('Unable to register global shortcut: gone');
  });

  it('outside the desktop host saves the overrides without touching a hot key', async () => {
    const { effects, calls } = recordingEffects();
    effects.desktop = false;
    await applyPreferences(effects, { model: withChord('Alt+KeyK'), baseline, dirty: dirty('shortcuts'), learningLoaded: true });
    expect(calls).toEqual(['preferences {"app.window.toggleVisibility":["Alt+KeyK"]}', 'overrides']);
  });

  it('changing only the theme saves nothing to the sidecar', async () => {
    const { effects, calls } = recordingEffects();
    const model = { ...baseline, appearance: { ...baseline.appearance, theme: 'light' as const } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('general'), learningLoaded: true });
    expect(calls).toEqual(['appearance', 'lang en']);
    expect(outcome.message).toBe('Preferences saved');
  });

  it.each([
    ['with the error message', new Error('disk full'), 'Preferences saved Scan failed: disk full'],
    ['without a message', 'nope', 'Preferences saved Scan failed.'],
  ])('scans after changed roots and notes a failed scan %s', async (_name, error, message) => {
    const { effects, calls } = recordingEffects({ scan: error });
    const model = { ...baseline, project: { ...baseline.project, roots: ['/p', ' /q '] } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('library'), learningLoaded: true });
    expect(calls).toEqual(['project', 'scan']);
    expect(outcome.message).toBe(message);
    expect(outcome.savedProjectRoots).toEqual(['/p', '/q']);
  });

  it('keeps only the fields of the section from the saved settings, so the saved tab is no longer marked', async () => {
    const { effects } = recordingEffects();
    effects.saveProjectLibrary = async (settings) => ({ ...settings, roots: ['/p', '/mine'], projectFolders: [{ id: 'pf-1', name: 'Scenes' }] }) as typeof settings;
    const model = { ...baseline, project: { ...baseline.project, roots: ['/p', '/mine/.'] } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('library'), learningLoaded: true });
    expect(outcome.message).toBe('Preferences saved');
    expect(outcome.baseline.project).toEqual({ ...baseline.project, roots: ['/p', '/mine'] });
    expect(JSON.stringify(outcome.baseline.project)).toBe(JSON.stringify({ ...model.project, roots: outcome.savedProjectRoots }));
  });

  it('names every failed part in order with its reason and keeps those sections in the old baseline', async () => {
    const refused = new ApiError({ message: 'Folder not found: /gone', status: 404, code: 'not_found' });
    const { effects } = recordingEffects({ preferences: new Error('disk full'), project: refused, learning: new Error('  ') });
    const model = { ...baseline, pet: { ...baseline.pet, nickname: 'Boss' }, project: { ...baseline.project, watchFolder: true }, learningEnabled: false };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('pet', 'library', 'learning'), learningLoaded: true });
    expect(outcome.message).toBe('Some settings were not saved: Preferences (disk full), Project Library (Folder not found: /gone), Sound learning');
    expect(outcome.baseline).toEqual(baseline);

    effects.lang = 'zh';
    const inChinese = await applyPreferences(effects, { model, baseline, dirty: dirty('library'), learningLoaded: true });
    expect(inChinese.message).toBe('部分设置未保存: Project Library（Folder not found: /gone）');
  });

  it('saves the learning switch only once its data is loaded, and marks sound searches stale', async () => {
    const model = { ...baseline, learningEnabled: false };
    const notLoaded = recordingEffects();
    await applyPreferences(notLoaded.effects, { model, baseline, dirty: dirty('learning'), learningLoaded: false });
    expect(notLoaded.calls).toEqual([]);
    const loaded = recordingEffects();
    const outcome = await applyPreferences(loaded.effects, { model, baseline, dirty: dirty('learning'), learningLoaded: true });
    expect(loaded.calls).toEqual(['learning false', 'search-stale']);
    expect(outcome.learning?.settings.enabled).toBe(false);
    expect(outcome.baseline.learningEnabled).toBe(false);
  });

  it('announces the plug-in change and notes a key whose deletion is pending', async () => {
    const { effects, calls } = recordingEffects({}, { api: { apiKeyDeletionPending: true } });
    const model = { ...baseline, plugins: { ...baseline.plugins, hideOfflineHardware: false }, api: { ...baseline.api, apiKey: null } };
    const outcome = await applyPreferences(effects, { model, baseline, dirty: dirty('plugins', 'ai'), learningLoaded: true });
    expect(calls).toContain('plugins-changed');
    expect(outcome.message).toBe('Preferences saved · The key is disabled. The system credential could not be deleted yet; you can retry clearing it later.');
    expect(outcome.baseline.api.apiKey).toBe('');
  });
});
