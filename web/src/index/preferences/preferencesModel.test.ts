import { describe, expect, it } from 'vitest';
import type { PreferencesTab } from '../../design-shell';
import { buildBaseline, buildPreferencesBody, dirtyTabs, uniquePaths } from './preferencesModel';

const everyTab = new Set<PreferencesTab>(['general', 'bridge', 'ai', 'learning', 'library', 'audio', 'plugins', 'pet', 'shortcuts']);
const baseline = buildBaseline({
  preferences: { api: {}, bridge: {}, audio: { sampleRate: 0 }, shortcuts: { version: 1, overrides: { a: ['KeyA'], b: [] } } },
  project: null,
  appearance: { theme: 'dark', density: 'roomy', accent: null },
  lang: 'en',
  learningEnabled: undefined,
});

describe('preferences model', () => {
  it('fills what the sources leave out with the defaults', () => {
    expect(baseline.audio.sampleRate).toBe(48000);
    expect(baseline.appearance.accent).toBe('#e0795c');
    expect(baseline.api).toMatchObject({ apiKey: '', streamResponse: true, showTokenUsage: true, provider: 'custom' });
    expect(baseline.project).toEqual({ roots: [], recursive: true, sortBy: 'modified_desc', watchFolder: false });
    expect(baseline.learningEnabled).toBe(false);
  });

  it('marks the tab of each changed section, and a reordered shortcut map as changed', () => {
    expect(dirtyTabs(baseline, null, everyTab).size).toBe(0);
    expect([...dirtyTabs({ ...baseline }, baseline, everyTab)]).toEqual([]);
    const changed = { ...baseline, shortcuts: { b: [], a: ['KeyA'] }, pet: { ...baseline.pet, nickname: 'x' }, learningEnabled: true };
    expect([...dirtyTabs(changed, baseline, everyTab)].sort()).toEqual(['learning', 'pet', 'shortcuts']);
  });

  it('leaves tabs without an editor out of the dirty set', () => {
    const changed = { ...baseline, shortcuts: {}, pet: { ...baseline.pet, nickname: 'x' } };
    expect([...dirtyTabs(changed, baseline, new Set<PreferencesTab>(['shortcuts']))]).toEqual(['shortcuts']);
  });

  it.each([
    ['null deletes the key', null, { apiKey: null }],
    ['a blank field keeps it', '   ', {}],
    ['a key is sent trimmed', '  sk-1  ', { apiKey: 'sk-1' }],
  ])('sends all six sections; %s', (_name, apiKey, expected) => {
    const body = buildPreferencesBody({ ...baseline, api: { ...baseline.api, apiKey } });
    expect(Object.keys(body).sort()).toEqual(['api', 'audio', 'bridge', 'pet', 'plugins', 'shortcuts']);
    expect(body.api).toEqual({ apiBase: '', model: '', streamResponse: true, showTokenUsage: true, ...expected });
    expect(body.shortcuts).toEqual({ version: 1, overrides: { a: ['KeyA'], b: [] } });
    expect(body.pet).toEqual({ memory: { nickname: '', vxCallName: '', relationship: '', preferences: '' } });
  });

  it('keeps the first of paths that differ only in case or blanks', () => {
    expect(uniquePaths([' /Music ', '/music', '', '/b'])).toEqual(['/Music', '/b']);
  });

  it.each([
    ['empty', [], []],
    ['only blanks', ['', '   ', '\t'], []],
    ['order kept', ['/b', '/a'], ['/b', '/a']],
    ['a later case variant dropped', ['C:\\Projects', 'c:\\projects', 'C:\\PROJECTS '], ['C:\\Projects']],
    ['surrounding blanks trimmed before comparing', ['/x', ' /x', '/x '], ['/x']],
    ['inner blanks kept', ['/a b', '/a  b'], ['/a b', '/a  b']],
  ])('uniquePaths: %s', (_name, paths, expected) => {
    expect(uniquePaths(paths)).toEqual(expected);
  });
});
