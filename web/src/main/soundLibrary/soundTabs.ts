// The search tabs of the sound library: the tab record, its effective query, submits with locked
// terms, tab names, closing, and the filtered (UCS) tabs the inspector opens.
import type { SoundRow } from './soundRow';

export type SoundFilterValue = { values: string[] } | { operator: 'empty' } | { min: number } | { max: number };
export type SoundTabFilters = Record<string, SoundFilterValue>;

export interface SoundTab {
  id: number;
  name: string;
  draftQuery: string;
  query: string;
  locked: boolean;
  lockedTerms: string[];
  smart: boolean;
  filters: SoundTabFilters;
  folderPrefix: string | null;
  playlistId: number | null;
  imageGroupDatabaseIds: number[] | null;
  imageGroupKey: string | null;
  imageGroupSeedAssetId: number | null;
  findSimilarActive: boolean;
  resultRows: SoundRow[] | null;
  shuffleSeed: number | null;
  sortBy: string | null;
  sortDir: 'asc' | 'desc';
}

export type SoundTabSnapshot = Omit<SoundTab, 'resultRows'>;

export function createSoundTab(id: number, name: string, smart = true): SoundTab {
  return {
    id,
    name,
    draftQuery: '',
    query: '',
    locked: false,
    lockedTerms: [],
    smart,
    filters: {},
    folderPrefix: null,
    playlistId: null,
    imageGroupDatabaseIds: null,
    imageGroupKey: null,
    imageGroupSeedAssetId: null,
    findSimilarActive: false,
    resultRows: null,
    shuffleSeed: null,
    sortBy: null,
    sortDir: 'asc',
  };
}

export const nextSoundTabId = (tabs: readonly SoundTab[]): number => tabs.reduce((max, tab) => Math.max(max, tab.id), 0) + 1;

/** Locked terms (only while locked) and the query, trimmed, empties dropped, joined by one space. */
export function effectiveSoundQuery(tab: Pick<SoundTab, 'locked' | 'lockedTerms' | 'query'>): string {
  return [...(tab.locked ? tab.lockedTerms : []), tab.query]
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(' ');
}

export const isImageGroupTab = (tab: Pick<SoundTab, 'imageGroupKey'>): boolean => tab.imageGroupKey !== null;

export function soundTabSnapshot(tab: SoundTab): SoundTabSnapshot {
  const { resultRows: _dropped, ...snapshot } = tab;
  return snapshot;
}

export const soundTabFromSnapshot = (snapshot: SoundTabSnapshot): SoundTab => ({ ...snapshot, resultRows: null });

export function soundTabsSnapshot(tabs: readonly SoundTab[], activeIndex: number): { activeTabId: number; tabs: SoundTabSnapshot[] } {
  return { activeTabId: tabs[activeIndex]?.id ?? tabs[0]?.id ?? 0, tabs: tabs.map(soundTabSnapshot) };
}

/** "prefix: text", the text trimmed and cut to 25 characters and "..." when longer than 28. */
export function formatTabName(prefix: string, text: string, fallback: string): string {
  const trimmed = text.trim();
  if (!trimmed) return fallback;
  const characters = [...trimmed];
  return `${prefix}: ${characters.length > 28 ? `${characters.slice(0, 25).join('')}...` : trimmed}`;
}

/** The search box after a submit: typed text joins the locked terms, or becomes the query. */
export function applySearchSubmit(draftQuery: string, locked: boolean, lockedTerms: readonly string[]) {
  const typed = draftQuery.trim();
  if (!locked) return { draftQuery: typed, query: typed, lockedTerms: [...lockedTerms] };
  if (!typed) return { draftQuery: '', query: '', lockedTerms: [...lockedTerms] };
  return { draftQuery: '', query: '', lockedTerms: lockedTerms.includes(typed) ? [...lockedTerms] : [...lockedTerms, typed] };
}

/** The whole patch a submit commits to the tab, its name included. */
export function searchSubmitPatch(tab: SoundTab, newSearchTabName: string): Partial<SoundTab> {
  const typed = tab.draftQuery.trim();
  const next = applySearchSubmit(tab.draftQuery, tab.locked, tab.lockedTerms);
  const keepsName = tab.folderPrefix !== null;
  let name: string;
  if (tab.locked && typed) name = formatTabName('Search', next.lockedTerms.join(' '), newSearchTabName);
  else if (tab.locked) name = keepsName ? tab.name : formatTabName('Search', tab.lockedTerms.join(' '), newSearchTabName);
  else name = keepsName ? tab.name : typed ? formatTabName('Search', typed, newSearchTabName) : newSearchTabName;
  return {
    draftQuery: next.draftQuery,
    query: next.query,
    ...(tab.locked && typed ? { lockedTerms: next.lockedTerms } : {}),
    name,
    findSimilarActive: false,
    imageGroupDatabaseIds: null,
    imageGroupKey: null,
    imageGroupSeedAssetId: null,
    resultRows: null,
    shuffleSeed: null,
  };
}

/** True when submitting would search for what the tab already searches. */
export function isSameSubmittedQuery(tab: SoundTab): boolean {
  const next = applySearchSubmit(tab.draftQuery, tab.locked, tab.lockedTerms);
  if (next.query !== tab.query) return false;
  return !tab.locked || (next.lockedTerms.length === tab.lockedTerms.length && next.lockedTerms.every((term, index) => term === tab.lockedTerms[index]));
}

/** The name after the locked terms changed to `terms`. */
export function lockedTermsTabName(tab: Pick<SoundTab, 'id'>, terms: readonly string[], t: (key: 'newSearchTab' | 'allDatabases') => string): string {
  const fallback = tab.id === 1 ? t('allDatabases') : t('newSearchTab');
  return terms.length > 0 ? formatTabName('Search', terms.join(' '), t('newSearchTab')) : fallback;
}

/** The tabs and active index after closing the tab at `index`. */
export function closeSoundTab(tabs: readonly SoundTab[], activeIndex: number, index: number, newSearchTabName: string): { tabs: SoundTab[]; activeIndex: number } {
  const closing = tabs[index];
  if (!closing) return { tabs: [...tabs], activeIndex };
  if (tabs.length === 1) return { tabs: [createSoundTab(closing.id, newSearchTabName, closing.smart)], activeIndex: 0 };
  const rest = tabs.filter((_, at) => at !== index);
  if (index === activeIndex) return { tabs: rest, activeIndex: rest.length - 1 };
  return { tabs: rest, activeIndex: index < activeIndex ? activeIndex - 1 : activeIndex };
}

/** The neighbouring tab, wrapping around. */
export const stepSoundTabIndex = (count: number, activeIndex: number, step: 1 | -1): number => (count < 2 ? activeIndex : (activeIndex + step + count) % count);

const aiUcsSources: SoundFilterValue = { values: ['local_clap', 'hybrid_llm', 'ai'] };

export const ucsCategoryTab = (category: string) => ({ name: `UCS · ${category}`, filters: { ucsCategory: { values: [category] } } as SoundTabFilters });
export const ucsSubcategoryTab = ({ category, name, catid }: { category: string; name: string; catid: string }) => ({
  name: `UCS · ${category} / ${name}`,
  filters: { ucsCatid: { values: [catid] } } as SoundTabFilters,
});
export const unclassifiedUcsTab = () => ({ name: 'UCS · Unclassified', filters: { ucsCatid: { operator: 'empty' } } as SoundTabFilters });
export const aiUcsReviewTab = () => ({ name: 'UCS · AI Review', filters: { ucsSource: aiUcsSources } as SoundTabFilters });
export const lowConfidenceUcsReviewTab = () => ({ name: 'UCS · Low Confidence', filters: { ucsSource: aiUcsSources, ucsConfidence: { max: 0.549999 } } as SoundTabFilters });
export const highConfidenceUcsReviewTab = (min: number) => ({ name: 'UCS · High Confidence', filters: { ucsSource: aiUcsSources, ucsConfidence: { min } } as SoundTabFilters });

const isUntouched = (tab: SoundTab): boolean =>
  tab.query === '' && tab.draftQuery === '' && tab.resultRows === null && !tab.findSimilarActive && tab.lockedTerms.length === 0;

/**
 * Opening a filtered tab: an equal-filtered plain tab is reused (activated when untouched, else
 * reset to a fresh tab with the filters); otherwise a new tab is appended. `changed` is false when
 * the list stays as it is.
 */
export function openFilteredSoundTab(tabs: readonly SoundTab[], name: string, filters: SoundTabFilters): { tabs: SoundTab[]; activeIndex: number; changed: boolean } {
  const key = JSON.stringify(filters);
  const index = tabs.findIndex((tab) => tab.folderPrefix === null && tab.playlistId === null && tab.imageGroupKey === null && JSON.stringify(tab.filters) === key);
  const reused = tabs[index];
  if (reused) {
    if (isUntouched(reused)) return { tabs: [...tabs], activeIndex: index, changed: false };
    const next = [...tabs];
    next[index] = { ...createSoundTab(reused.id, name, false), filters };
    return { tabs: next, activeIndex: index, changed: true };
  }
  return { tabs: [...tabs, { ...createSoundTab(nextSoundTabId(tabs), name, false), filters }], activeIndex: tabs.length, changed: true };
}

/** Opening a playlist: its tab when one is open, else a new one; null for an invalid id. */
export function openPlaylistSoundTab(tabs: readonly SoundTab[], playlistId: unknown, name: unknown): { tabs: SoundTab[]; activeIndex: number; name: string } | null {
  if (typeof playlistId !== 'number' || !Number.isInteger(playlistId) || playlistId <= 0) return null;
  const index = tabs.findIndex((tab) => tab.playlistId === playlistId);
  const open = tabs[index];
  if (open) return { tabs: [...tabs], activeIndex: index, name: open.name };
  const tabName = (typeof name === 'string' && name.trim()) || `Playlist ${playlistId}`;
  return { tabs: [...tabs, { ...createSoundTab(nextSoundTabId(tabs), tabName, false), playlistId }], activeIndex: tabs.length, name: tabName };
}
