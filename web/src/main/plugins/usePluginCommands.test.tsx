import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { pluginCommandIds, type PluginCommandState } from './pluginCommands';
import { usePluginCommands, type PluginCommandActions } from './usePluginCommands';

const idle: PluginCommandState = {
  resultCount: 3,
  loading: false,
  captureStarting: false,
  jobFollowed: false,
  jobLive: false,
  jobResumable: false,
  staleCount: 0,
  importBusy: false,
  importPreparing: false,
  dialogOpen: false,
  chainLength: 2,
  pendingImport: false,
  canClearFilters: false,
  selectedShown: true,
};
const wrapper = ({ children }: { children: ReactNode }) => (
  <CommandProvider activeModule="plugins" preferencesOpen={false}>
    {children}
  </CommandProvider>
);

afterEach(cleanup);

describe('plug-in command handlers', () => {
  it('with the import dialog open, neither clear the chain nor add to it nor import', async () => {
    const actions = Object.fromEntries(pluginCommandIds.map((id) => [id, vi.fn<() => unknown>()])) as Record<keyof PluginCommandActions, ReturnType<typeof vi.fn<() => unknown>>>;
    const { result, rerender } = renderHook(({ state }: { state: PluginCommandState }) => (usePluginCommands(true, state, actions), useCommandSystem()), {
      wrapper,
      initialProps: { state: { ...idle, dialogOpen: true } },
    });
    for (const id of ['plugins.chain.clear', 'plugins.chain.import', 'plugins.selected.addToChain', 'plugins.selected.import', 'plugins.import.random'] as const) {
      await act(() => result.current.executeCommand(id));
      expect(actions[id]).not.toHaveBeenCalled();
    }
    rerender({ state: idle });
    await act(() => result.current.executeCommand('plugins.chain.clear'));
    expect(actions['plugins.chain.clear']).toHaveBeenCalledTimes(1);
  });
});
