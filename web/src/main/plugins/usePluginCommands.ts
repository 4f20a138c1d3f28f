// Registers the plug-in browser's command handlers; each acts only while the module is active
// and its condition holds, checked again when it runs.
import { useRef, type MutableRefObject } from 'react';
import { useCommandHandler } from '../../design-shell/commands/CommandProvider';
import { pluginCommandConditions, type PluginCommandId, type PluginCommandState } from './pluginCommands';

export type PluginCommandActions = Record<PluginCommandId, () => unknown>;

interface Latest {
  active: boolean;
  state: PluginCommandState;
  actions: PluginCommandActions;
}

function usePluginCommand(id: PluginCommandId, latest: MutableRefObject<Latest>): void {
  const can = () => pluginCommandConditions(latest.current.state)[id];
  useCommandHandler(id, {
    active: () => latest.current.active,
    enabled: can,
    run: () => (can() ? latest.current.actions[id]() : undefined),
  });
}

export function usePluginCommands(active: boolean, state: PluginCommandState, actions: PluginCommandActions): void {
  const latest = useRef<Latest>({ active, state, actions });
  latest.current = { active, state, actions };
  usePluginCommand('plugins.shuffle', latest);
  usePluginCommand('plugins.scope.all', latest);
  usePluginCommand('plugins.scope.favorites', latest);
  usePluginCommand('plugins.scope.recent', latest);
  usePluginCommand('plugins.scope.hidden', latest);
  usePluginCommand('plugins.filters.toggle', latest);
  usePluginCommand('plugins.filters.clear', latest);
  usePluginCommand('plugins.view.toggle', latest);
  usePluginCommand('plugins.scan', latest);
  usePluginCommand('plugins.capture.missing', latest);
  usePluginCommand('plugins.capture.stale', latest);
  usePluginCommand('plugins.capture.stop', latest);
  usePluginCommand('plugins.capture.resume', latest);
  usePluginCommand('plugins.import.random', latest);
  usePluginCommand('plugins.chain.clear', latest);
  usePluginCommand('plugins.chain.import', latest);
  usePluginCommand('plugins.selected.favorite', latest);
  usePluginCommand('plugins.selected.hide', latest);
  usePluginCommand('plugins.selected.addToChain', latest);
  usePluginCommand('plugins.selected.import', latest);
}
