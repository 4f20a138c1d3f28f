import { describe, expect, it } from 'vitest';
import { groupPlugins } from './pluginChannels';
import { filterGroups, folderCounts, type FilterInput } from './pluginFilters';
import { picture, pluginRecord } from './pluginRecord.testkit';
import type { PluginGroup } from './pluginTypes';

describe('folder counts', () => {
  // The CLAP build only borrows the VST3 build's picture; they sit in different folders.
  const own = pluginRecord('vst3', { name: 'Tape Echo', format: 'VST3', version: '1.2', image: picture('current') });
  const borrowed = pluginRecord('clap', { name: 'Tape Echo', format: 'CLAP', version: '1.2', image: picture('unverified', 'format-shared') });
  const other = pluginRecord('eq', { name: 'Clean EQ', format: 'VST3' });
  const groups = groupPlugins([own, borrowed, other]);
  const folderOf = (group: PluginGroup) => ({ vst3: 'a', clap: 'b' })[group.id] ?? 'unfiled';
  const input: FilterInput = { scope: 'all', hidden: new Set(), recent: new Set(), folder: null, folderOf, search: '', entries: [], lang: 'en' };

  it('applies the borrowed-picture rule within each folder, as the folder filter does', () => {
    const { counts, all } = folderCounts(groups, input);
    expect(Object.fromEntries(counts)).toEqual({ a: 1, b: 1, unfiled: 1 });
    expect(all).toBe(2);
    for (const folder of ['a', 'b', 'unfiled']) expect(filterGroups(groups, { ...input, folder }).length).toBe(counts.get(folder));
    expect(filterGroups(groups, input).length).toBe(all);
  });

  it('counts only what the search and scope let through', () => {
    expect(Object.fromEntries(folderCounts(groups, { ...input, search: 'clean' }).counts)).toEqual({ unfiled: 1 });
    expect(folderCounts(groups, { ...input, scope: 'hidden' }).all).toBe(0);
  });
});
