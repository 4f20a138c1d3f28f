import { describe, expect, it } from 'vitest';
import { pluginCommandConditions, pluginCommandIds, type PluginCommandId, type PluginCommandState } from './pluginCommands';

const idle: PluginCommandState = {
  resultCount: 3,
  loading: false,
  captureStarting: false,
  jobFollowed: false,
  jobLive: false,
  jobResumable: false,
  staleCount: 1,
  importBusy: false,
  importPreparing: false,
  dialogOpen: false,
  chainLength: 2,
  pendingImport: false,
  canClearFilters: true,
  selectedShown: true,
};
const enabledIn = (change: Partial<PluginCommandState>): PluginCommandId[] => {
  const conditions = pluginCommandConditions({ ...idle, ...change });
  return pluginCommandIds.filter((id) => conditions[id]);
};
const always: PluginCommandId[] = ['plugins.scope.all', 'plugins.scope.favorites', 'plugins.scope.recent', 'plugins.scope.hidden', 'plugins.filters.toggle', 'plugins.view.toggle'];

describe('plug-in command conditions', () => {
  it('with nothing running, everything but stop and resume can be done', () => {
    expect(enabledIn({})).toEqual(pluginCommandIds.filter((id) => id !== 'plugins.capture.stop' && id !== 'plugins.capture.resume'));
  });

  it.each<[string, Partial<PluginCommandState>, PluginCommandId[]]>([
    ['the import dialog open leaves the chain, the selection and random load alone', { dialogOpen: true }, [...always, 'plugins.filters.clear', 'plugins.scan', 'plugins.capture.missing', 'plugins.capture.stale']],
    ['an import running', { importBusy: true }, [...always, 'plugins.shuffle', 'plugins.filters.clear', 'plugins.scan', 'plugins.capture.missing', 'plugins.capture.stale', 'plugins.selected.favorite', 'plugins.selected.hide']],
    ['a live capture job can only be stopped', { jobFollowed: true, jobLive: true }, ['plugins.capture.stop']],
    ['a stopped job with work left can be resumed, not restarted', { jobFollowed: true, jobResumable: true }, ['plugins.capture.resume']],
    ['a stopped job while a start runs', { jobFollowed: true, jobResumable: true, captureStarting: true }, []],
  ])('%s', (_, change, expected) => {
    const enabled = enabledIn(change);
    const captureOnes = (ids: PluginCommandId[]) => ids.filter((id) => id.startsWith('plugins.capture.') || id === 'plugins.scan');
    if (change.jobFollowed) expect(captureOnes(enabled)).toEqual(expected);
    else expect(enabled).toEqual(pluginCommandIds.filter((id) => expected.includes(id)));
  });

  it.each<[PluginCommandId, Partial<PluginCommandState>]>([
    ['plugins.shuffle', { resultCount: 1 }],
    ['plugins.shuffle', { loading: true }],
    ['plugins.filters.clear', { canClearFilters: false }],
    ['plugins.capture.stale', { staleCount: 0 }],
    ['plugins.import.random', { resultCount: 0 }],
    ['plugins.import.random', { importPreparing: true }],
    ['plugins.chain.clear', { chainLength: 0 }],
    ['plugins.chain.import', { chainLength: 0 }],
    ['plugins.selected.import', { selectedShown: false }],
  ])('%s is refused with %o', (id, change) => {
    expect(pluginCommandConditions({ ...idle, ...change })[id]).toBe(false);
  });

  it('an empty chain with a pending import can still be imported (to check it)', () => {
    expect(pluginCommandConditions({ ...idle, chainLength: 0, pendingImport: true })['plugins.chain.import']).toBe(true);
  });
});
