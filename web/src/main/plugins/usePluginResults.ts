// What the browser shows of the catalogue: channel builds grouped, the scope, folder, search and
// filters applied, the shuffle order, the cards built from the groups, the facet sections and
// the folder counts. Everything is recomputed only when its inputs change.
import { useCallback, useMemo } from 'react';
import type { ChipState } from './filterChips';
import type { UiLanguage } from './pluginCategories';
import { pluginCard, type PluginCard } from './pluginCards';
import { groupPlugins } from './pluginChannels';
import { facetSections, filterGroups, folderCounts, type FilterInput, type PluginScope } from './pluginFilters';
import { folderOfGroup, sortedFolders } from './pluginFolders';
import type { PluginFolderStore, PluginWorkspace } from './pluginStorage';
import type { PluginGroup, PluginLibrary } from './pluginTypes';
import { applyShuffle } from './shuffleOrder';

export interface ResultInputs {
  library: PluginLibrary | null;
  workspace: PluginWorkspace;
  folderStore: PluginFolderStore;
  chips: ChipState;
  scope: PluginScope;
  search: string;
  lang: UiLanguage;
  shuffle: Map<string, number> | null;
  filtersOpen: boolean;
}

export function usePluginResults({ library, workspace, folderStore, chips, scope, search, lang, shuffle, filtersOpen }: ResultInputs) {
  const records = useMemo(() => library?.plugins ?? [], [library]);
  const recordById = useMemo(() => new Map(records.map((record) => [record.id, record])), [records]);
  const groups = useMemo(() => groupPlugins(records), [records]);
  const groupOfBuild = useMemo(() => {
    const map = new Map<string, PluginGroup>();
    for (const group of groups) for (const build of group.variants) map.set(build.id, group);
    return map;
  }, [groups]);
  const hidden = useMemo(() => new Set(workspace.hidden), [workspace.hidden]);
  const recent = useMemo(() => new Set(workspace.recent), [workspace.recent]);
  const folderFilter = chips.folder?.enabled ? chips.folder.id : null;
  const folderOf = useCallback((group: PluginGroup) => folderOfGroup(group, folderStore), [folderStore]);
  const filterInput: FilterInput = useMemo(
    () => ({ scope, hidden, recent, folder: folderFilter, folderOf, search, entries: chips.entries, lang }),
    [scope, hidden, recent, folderFilter, folderOf, search, chips.entries, lang],
  );
  const filtered = useMemo(() => filterGroups(groups, filterInput), [groups, filterInput]);
  const results = useMemo(() => applyShuffle(filtered, shuffle), [filtered, shuffle]);
  const toCard = useCallback((group: PluginGroup): PluginCard => pluginCard(group, workspace.channels, scope === 'hidden', lang), [workspace.channels, scope, lang]);
  const sections = useMemo(() => (filtersOpen ? facetSections(groups, filterInput) : []), [filtersOpen, groups, filterInput]);
  const counts = useMemo(() => folderCounts(groups, { ...filterInput, folder: null }), [groups, filterInput]);
  const folders = useMemo(() => sortedFolders(folderStore.folders, lang), [folderStore.folders, lang]);
  /** The card of one build of a group, as the chain and the preview show it. */
  const cardOfBuild = useCallback(
    (id: string, inHiddenScope = false): PluginCard | null => {
      const group = groupOfBuild.get(id);
      return group ? pluginCard(group, { [group.id]: id }, inHiddenScope, lang) : null;
    },
    [groupOfBuild, lang],
  );

  return { records, recordById, groups, groupOfBuild, hidden, folderFilter, folderOf, filterInput, filtered, results, toCard, sections, counts, folders, cardOfBuild };
}
