// The plug-in browser's commands: when each one can be performed, from one table.
export const pluginCommandIds = [
  'plugins.shuffle',
  'plugins.scope.all',
  'plugins.scope.favorites',
  'plugins.scope.recent',
  'plugins.scope.hidden',
  'plugins.filters.toggle',
  'plugins.filters.clear',
  'plugins.view.toggle',
  'plugins.scan',
  'plugins.capture.missing',
  'plugins.capture.stale',
  'plugins.capture.stop',
  'plugins.capture.resume',
  'plugins.import.random',
  'plugins.chain.clear',
  'plugins.chain.import',
  'plugins.selected.favorite',
  'plugins.selected.hide',
  'plugins.selected.addToChain',
  'plugins.selected.import',
] as const;
export type PluginCommandId = (typeof pluginCommandIds)[number];

export interface PluginCommandState {
  resultCount: number;
  loading: boolean;
  /** A capture start runs. */
  captureStarting: boolean;
  /** A capture job is followed (and so shown), live or not. */
  jobFollowed: boolean;
  /** The followed job is queued or running. */
  jobLive: boolean;
  /** The followed job has items neither ready nor skipped. */
  jobResumable: boolean;
  /** Builds whose picture is stale and not the user's own. */
  staleCount: number;
  /** An import request runs. */
  importBusy: boolean;
  /** A direct import is being prepared (target asked). */
  importPreparing: boolean;
  dialogOpen: boolean;
  chainLength: number;
  pendingImport: boolean;
  /** A chip, a folder filter or search text exists. */
  canClearFilters: boolean;
  /** The selected card is among the shown cards. */
  selectedShown: boolean;
}

export function pluginCommandConditions(s: PluginCommandState): Record<PluginCommandId, boolean> {
  const busy = s.captureStarting || s.jobFollowed;
  const selected = s.selectedShown && !s.dialogOpen;
  return {
    'plugins.shuffle': s.resultCount > 1 && !s.loading && !s.dialogOpen,
    'plugins.scope.all': true,
    'plugins.scope.favorites': true,
    'plugins.scope.recent': true,
    'plugins.scope.hidden': true,
    'plugins.filters.toggle': true,
    'plugins.filters.clear': s.canClearFilters,
    'plugins.view.toggle': true,
    'plugins.scan': !s.loading && !busy,
    'plugins.capture.missing': !s.loading && !busy,
    'plugins.capture.stale': s.staleCount > 0 && !busy,
    // Stop acts on a job that still runs; resume on a shown one that no longer does.
    'plugins.capture.stop': s.jobFollowed && s.jobLive,
    'plugins.capture.resume': s.jobFollowed && !s.jobLive && !s.captureStarting && s.jobResumable,
    'plugins.import.random': s.resultCount > 0 && !s.loading && !s.importBusy && !s.importPreparing && !s.dialogOpen,
    'plugins.chain.clear': s.chainLength > 0 && !s.importBusy && !s.dialogOpen,
    'plugins.chain.import': (s.chainLength > 0 || s.pendingImport) && !s.importBusy && !s.dialogOpen,
    'plugins.selected.favorite': selected,
    'plugins.selected.hide': selected,
    'plugins.selected.addToChain': selected && !s.importBusy,
    'plugins.selected.import': selected && !s.importBusy,
  };
}
