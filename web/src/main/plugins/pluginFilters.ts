// Scope, folder, search and facet filtering of groups, and the counts beside facet values.
import { withoutBorrowedDuplicates } from './borrowedPictures';
import { buildCategories, deviceCategories, facetKeys, facetValueLabel, facetValues, functionLabel, sourceLabel, categoryLabel, type FacetKey, type UiLanguage } from './pluginCategories';
import type { PluginFilterEntry } from './pluginStorage';
import type { PluginGroup, PluginRecord } from './pluginTypes';

export type PluginScope = 'all' | 'favorites' | 'recent' | 'hidden';

export interface FilterInput {
  scope: PluginScope;
  hidden: ReadonlySet<string>;
  recent: ReadonlySet<string>;
  /** The folder filter when on: a folder id or "unfiled". */
  folder: string | null;
  folderOf: (group: PluginGroup) => string;
  search: string;
  entries: readonly PluginFilterEntry[];
  lang: UiLanguage;
}

export function inScope(group: PluginGroup, input: Pick<FilterInput, 'scope' | 'hidden' | 'recent'>): boolean {
  const anyHidden = group.variants.some((build) => input.hidden.has(build.id));
  if (input.scope === 'hidden') return anyHidden;
  if (anyHidden) return false;
  if (input.scope === 'favorites') return group.variants.some((build) => build.favorite);
  if (input.scope === 'recent') return group.variants.some((build) => input.recent.has(build.id));
  return true;
}

function searchText(record: PluginRecord, lang: UiLanguage): string {
  const categories = buildCategories(record).map((key) => `${key} ${categoryLabel(key, lang)}`);
  return [record.name, record.creator, ...categories, record.format, functionLabel(record.function, lang), sourceLabel(record.source, lang)].join(' ').toLowerCase();
}

export function matchesSearch(record: PluginRecord, search: string, lang: UiLanguage): boolean {
  const words = search.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const text = searchText(record, lang);
  return words.every((word) => text.includes(word));
}

/** Enabled values per facet key. */
export function enabledValues(entries: readonly PluginFilterEntry[]): Map<FacetKey, Set<string>> {
  const byKey = new Map<FacetKey, Set<string>>();
  for (const entry of entries) {
    if (!entry.enabled) continue;
    const set = byKey.get(entry.key) ?? new Set<string>();
    set.add(entry.value);
    byKey.set(entry.key, set);
  }
  return byKey;
}

export function matchesFacets(record: PluginRecord, enabled: ReadonlyMap<FacetKey, ReadonlySet<string>>, skip?: FacetKey): boolean {
  for (const [key, values] of enabled) {
    if (key === skip || values.size === 0) continue;
    if (!facetValues(record, key).some((value) => values.has(value))) return false;
  }
  return true;
}

export function buildMatches(record: PluginRecord, input: FilterInput, enabled = enabledValues(input.entries)): boolean {
  return matchesSearch(record, input.search, input.lang) && matchesFacets(record, enabled);
}

/** Groups in the scope and folder with a matching build, after the borrowed-picture rule. */
export function filterGroups<T extends PluginGroup>(groups: readonly T[], input: FilterInput): T[] {
  const enabled = enabledValues(input.entries);
  const results = groups.filter(
    (group) =>
      inScope(group, input) &&
      (input.folder === null || input.folderOf(group) === input.folder) &&
      group.variants.some((build) => buildMatches(build, input, enabled)),
  );
  return withoutBorrowedDuplicates(results);
}

/**
 * The folder menu's counts: the results of the current scope, search and filters in each folder,
 * the borrowed-picture rule applied within each folder's own list (as the folder filter would).
 */
export function folderCounts(groups: readonly PluginGroup[], input: FilterInput): { counts: Map<string, number>; all: number } {
  const enabled = enabledValues(input.entries);
  const byFolder = new Map<string, PluginGroup[]>();
  for (const group of groups) {
    if (!inScope(group, input) || !group.variants.some((build) => buildMatches(build, input, enabled))) continue;
    const folder = input.folderOf(group);
    byFolder.set(folder, [...(byFolder.get(folder) ?? []), group]);
  }
  const counts = new Map<string, number>();
  for (const [folder, members] of byFolder) counts.set(folder, withoutBorrowedDuplicates(members).length);
  return { counts, all: withoutBorrowedDuplicates([...byFolder.values()].flat()).length };
}

export interface FacetValueView {
  value: string;
  label: string;
  count: number;
  enabled: boolean;
}

export function facetSections(groups: readonly PluginGroup[], input: FilterInput): Array<{ key: FacetKey; values: FacetValueView[] }> {
  const enabled = enabledValues(input.entries);
  const scoped = groups.filter((group) => inScope(group, input) && (input.folder === null || input.folderOf(group) === input.folder));
  const collator = new Intl.Collator(input.lang === 'zh' ? 'zh-CN' : 'en');
  return facetKeys.map((key) => {
    const offered = new Set<string>();
    if (key === 'category') deviceCategories.filter((each) => each.key !== '混响与延迟').forEach((each) => offered.add(each.key));
    if (key === 'function') ['effect', 'instrument', 'midi_fx'].forEach((value) => offered.add(value));
    for (const group of groups) for (const build of group.variants) facetValues(build, key).forEach((value) => offered.add(value));
    const counts = new Map<string, number>();
    for (const group of scoped) {
      const values = new Set<string>();
      for (const build of group.variants) {
        if (!matchesSearch(build, input.search, input.lang) || !matchesFacets(build, enabled, key)) continue;
        facetValues(build, key).forEach((value) => values.add(value));
      }
      values.forEach((value) => counts.set(value, (counts.get(value) ?? 0) + 1));
    }
    const values = [...offered]
      .map((value) => ({ value, label: facetValueLabel(key, value, input.lang), count: counts.get(value) ?? 0, enabled: enabled.get(key)?.has(value) ?? false }))
      .sort((a, b) => collator.compare(a.label, b.label));
    return { key, values };
  });
}
