import { describe, expect, it } from 'vitest';
import {
  aiUcsReviewTab,
  applySearchSubmit,
  closeSoundTab,
  createSoundTab,
  effectiveSoundQuery,
  formatTabName,
  highConfidenceUcsReviewTab,
  isSameSubmittedQuery,
  lockedTermsTabName,
  lowConfidenceUcsReviewTab,
  nextSoundTabId,
  openFilteredSoundTab,
  openPlaylistSoundTab,
  searchSubmitPatch,
  soundTabsSnapshot,
  stepSoundTabIndex,
  ucsCategoryTab,
  ucsSubcategoryTab,
  unclassifiedUcsTab,
  type SoundTab,
} from './soundTabs';
import { toSoundRow } from './soundRow';

const tabs = (count: number): SoundTab[] => Array.from({ length: count }, (_, i) => createSoundTab(i + 1, `T${i + 1}`));
const ids = (list: SoundTab[]) => list.map((tab) => tab.id);

describe('tab ids and snapshots', () => {
  it('numbers a new tab after the largest id', () => {
    expect(nextSoundTabId([])).toBe(1);
    expect(nextSoundTabId([createSoundTab(4, 'a'), createSoundTab(2, 'b')])).toBe(5);
  });

  it('keeps no result rows in a snapshot', () => {
    const list = [{ ...createSoundTab(3, 'a'), resultRows: [toSoundRow({ id: 1 })] }];
    const snapshot = soundTabsSnapshot(list, 0);
    expect(snapshot.activeTabId).toBe(3);
    expect(snapshot.tabs[0]).not.toHaveProperty('resultRows');
    expect(soundTabsSnapshot(list, 5).activeTabId).toBe(3);
    expect(soundTabsSnapshot([], 0).activeTabId).toBe(0);
  });
});

describe('closing tabs', () => {
  it.each([
    ['the only tab', 1, 0, 0, [1], 0],
    ['the active third of five', 5, 2, 2, [1, 2, 4, 5], 3],
    ['a tab left of the active one', 5, 3, 1, [1, 3, 4, 5], 2],
    ['a tab right of the active one', 5, 1, 3, [1, 2, 3, 5], 1],
    ['the active last tab', 3, 2, 2, [1, 2], 1],
  ])('%s', (_, count, active, index, remaining, nextActive) => {
    const result = closeSoundTab(tabs(count), active, index, 'New search');
    expect(ids(result.tabs)).toEqual(remaining);
    expect(result.activeIndex).toBe(nextActive);
  });

  it('replaces the only tab by a fresh one with its id and smart setting', () => {
    const only = { ...createSoundTab(4, 'Search: rain', false), query: 'rain' };
    expect(closeSoundTab([only], 0, 0, 'New search').tabs).toEqual([createSoundTab(4, 'New search', false)]);
  });

  it.each([
    [3, 0, 1, 1],
    [3, 2, 1, 0],
    [3, 0, -1, 2],
    [1, 0, 1, 0],
  ] as const)('stepping %i tabs from %i by %i gives %i', (count, index, step, result) => expect(stepSoundTabIndex(count, index, step)).toBe(result));
});

describe('submits and locked terms', () => {
  it.each<[string, string, boolean, string[], { draftQuery: string; query: string; lockedTerms: string[] }]>([
    ['unlocked', '  rain  ', false, ['x'], { draftQuery: 'rain', query: 'rain', lockedTerms: ['x'] }],
    ['locked, a new term', ' rain ', true, ['wind'], { draftQuery: '', query: '', lockedTerms: ['wind', 'rain'] }],
    ['locked, a term already locked', 'wind', true, ['wind'], { draftQuery: '', query: '', lockedTerms: ['wind'] }],
    ['locked, blank text', '   ', true, ['wind'], { draftQuery: '', query: '', lockedTerms: ['wind'] }],
  ])('%s', (_, typed, locked, terms, result) => expect(applySearchSubmit(typed, locked, terms)).toEqual(result));

  it.each<[string, Partial<SoundTab>, string]>([
    ['locked terms first, then the query', { locked: true, lockedTerms: [' wind ', ''], query: ' rain ' }, 'wind rain'],
    ['terms ignored while unlocked', { locked: false, lockedTerms: ['wind'], query: 'rain' }, 'rain'],
    ['nothing', {}, ''],
  ])('effective query: %s', (_, fields, query) => expect(effectiveSoundQuery({ ...createSoundTab(1, 'a'), ...fields })).toBe(query));

  it.each<[string, Partial<SoundTab>, string]>([
    ['unlocked text', { draftQuery: 'heavy rain' }, 'Search: heavy rain'],
    ['unlocked blank', { draftQuery: ' ' }, 'New search'],
    ['a folder tab keeps its name', { draftQuery: 'rain', folderPrefix: '/lib', name: 'Folder' }, 'Folder'],
    ['locked text', { locked: true, lockedTerms: ['wind'], draftQuery: 'rain' }, 'Search: wind rain'],
    ['locked blank', { locked: true, lockedTerms: ['wind'], draftQuery: '' }, 'Search: wind'],
    ['locked blank without terms', { locked: true, draftQuery: '' }, 'New search'],
    ['a long text', { draftQuery: 'a'.repeat(29) }, `Search: ${'a'.repeat(25)}...`],
  ])('submit name: %s', (_, fields, name) => expect(searchSubmitPatch({ ...createSoundTab(2, 'Old'), ...fields }, 'New search').name).toBe(name));

  it('a submit drops frozen rows and image groups and keeps locked terms only when one was added', () => {
    const tab: SoundTab = { ...createSoundTab(2, 'Old'), draftQuery: 'rain', imageGroupKey: 'g', findSimilarActive: true, resultRows: [], shuffleSeed: 5 };
    expect(searchSubmitPatch(tab, 'New search')).toMatchObject({ query: 'rain', findSimilarActive: false, imageGroupKey: null, resultRows: null, shuffleSeed: null });
    expect('lockedTerms' in searchSubmitPatch(tab, 'New search')).toBe(false);
    expect(searchSubmitPatch({ ...tab, locked: true }, 'x').lockedTerms).toEqual(['rain']);
  });

  it.each<[string, Partial<SoundTab>, boolean]>([
    ['the same text', { query: 'rain', draftQuery: ' rain ' }, true],
    ['new text', { query: 'rain', draftQuery: 'wind' }, false],
    ['locked, blank, same terms', { locked: true, lockedTerms: ['a'], draftQuery: '' }, true],
    ['locked, a term already there', { locked: true, lockedTerms: ['a'], draftQuery: 'a' }, true],
    ['locked, a new term', { locked: true, lockedTerms: ['a'], draftQuery: 'b' }, false],
  ])('same submitted query: %s', (_, fields, same) => expect(isSameSubmittedQuery({ ...createSoundTab(1, 'a'), ...fields })).toBe(same));

  it.each<[number, string[], string]>([
    [1, [], 'All databases'],
    [2, [], 'New search'],
    [2, ['wind', 'rain'], 'Search: wind rain'],
  ])('locked-terms name of tab %i with %j', (id, terms, name) => {
    const t = (key: 'newSearchTab' | 'allDatabases') => (key === 'newSearchTab' ? 'New search' : 'All databases');
    expect(lockedTermsTabName({ id }, terms, t)).toBe(name);
  });

  it.each([
    ['', 'Fallback'],
    ['  rain ', 'S: rain'],
    ['x'.repeat(28), `S: ${'x'.repeat(28)}`],
    ['x'.repeat(29), `S: ${'x'.repeat(25)}...`],
  ])('formatTabName(%j)', (text, name) => expect(formatTabName('S', text, 'Fallback')).toBe(name));
});

describe('UCS tab openers', () => {
  it.each([
    [ucsCategoryTab('DOORS'), 'UCS · DOORS', { ucsCategory: { values: ['DOORS'] } }],
    [ucsSubcategoryTab({ category: 'DOORS', name: 'WOOD', catid: 'DOORWood' }), 'UCS · DOORS / WOOD', { ucsCatid: { values: ['DOORWood'] } }],
    [unclassifiedUcsTab(), 'UCS · Unclassified', { ucsCatid: { operator: 'empty' } }],
    [aiUcsReviewTab(), 'UCS · AI Review', { ucsSource: { values: ['local_clap', 'hybrid_llm', 'ai'] } }],
    [lowConfidenceUcsReviewTab(), 'UCS · Low Confidence', { ucsSource: { values: ['local_clap', 'hybrid_llm', 'ai'] }, ucsConfidence: { max: 0.549999 } }],
    [highConfidenceUcsReviewTab(0.85), 'UCS · High Confidence', { ucsSource: { values: ['local_clap', 'hybrid_llm', 'ai'] }, ucsConfidence: { min: 0.85 } }],
  ])('%#: %s', (opener, name, filters) => expect(opener).toEqual({ name, filters }));

  it('appends a new filtered tab, not smart', () => {
    const { name, filters } = ucsCategoryTab('DOORS');
    const result = openFilteredSoundTab(tabs(2), name, filters);
    expect(result).toMatchObject({ activeIndex: 2, changed: true });
    expect(result.tabs[2]).toMatchObject({ id: 3, name: 'UCS · DOORS', smart: false, filters });
  });

  it('reuses an untouched tab and resets a used one', () => {
    const { name, filters } = ucsCategoryTab('DOORS');
    const opened = openFilteredSoundTab(tabs(2), name, filters).tabs;
    expect(openFilteredSoundTab(opened, name, filters)).toMatchObject({ activeIndex: 2, changed: false });
    const typed = opened.map((tab) => (tab.id === 3 ? { ...tab, query: 'creak', draftQuery: 'creak' } : tab));
    const reset = openFilteredSoundTab(typed, name, filters);
    expect(reset).toMatchObject({ activeIndex: 2, changed: true });
    expect(reset.tabs).toHaveLength(3);
    expect(reset.tabs[2]).toEqual({ ...createSoundTab(3, name, false), filters });
  });

  it('does not reuse a folder or playlist tab with the same filters', () => {
    const { name, filters } = unclassifiedUcsTab();
    const list = [{ ...createSoundTab(1, 'Folder'), folderPrefix: '/x', filters }];
    expect(openFilteredSoundTab(list, name, filters).tabs).toHaveLength(2);
  });
});

describe('playlist tabs', () => {
  it('switches to an open playlist and opens no second one', () => {
    const list = [createSoundTab(1, 'a'), { ...createSoundTab(2, 'Foley'), playlistId: 9 }];
    expect(openPlaylistSoundTab(list, 9, 'Foley')).toMatchObject({ activeIndex: 1, name: 'Foley' });
    expect(openPlaylistSoundTab(list, 9, 'Foley')?.tabs).toHaveLength(2);
  });

  it.each([
    [4, '  Rain  ', 'Rain'],
    [4, ' ', 'Playlist 4'],
    [4, 7, 'Playlist 4'],
  ])('opens playlist %i named %j as %s', (id, name, tabName) => {
    const result = openPlaylistSoundTab([createSoundTab(1, 'a')], id, name);
    expect(result?.tabs[1]).toMatchObject({ id: 2, name: tabName, playlistId: 4, smart: false });
  });

  it.each([[0], [-1], [1.5], ['3'], [null]])('ignores the id %j', (id) => expect(openPlaylistSoundTab([], id, 'x')).toBeNull());
});
