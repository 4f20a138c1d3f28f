import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, sidecarJson } from '../../desktopShell';
import { pluginRecord } from './pluginRecord.testkit';
import { pluginStorageKeys } from './pluginStorage';
import type { PluginImportTarget, PluginLibrary } from './pluginTypes';
import { importAfterDragGuardMs, usePluginImports, type ImportDeps } from './usePluginImports';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const target: PluginImportTarget = { kind: 'track', trackGuid: 'g', trackName: 'Lead', itemName: '', projectName: 'Demo' };
const library: PluginLibrary = { plugins: [pluginRecord('a'), pluginRecord('b')], bridgeReady: true };
const result = (status: string) => ({ status, message: '', items: [{ index: 0, pluginId: 'a', name: 'a', status: status === 'unknown' ? 'pending' : 'inserted' }] });

function setup(fields: Partial<ImportDeps> = {}) {
  const deps: ImportDeps = {
    lang: 'en',
    library,
    chain: ['a'],
    reload: vi.fn(() => Promise.resolve(library)),
    showToast: vi.fn(),
    addRecent: vi.fn(),
    lastDragEndAt: () => 0,
    ...fields,
  };
  return { deps, hook: renderHook(() => usePluginImports(deps)) };
}
const pathsSent = () => request.mock.calls.map(([path]) => path);
const storedPending = () => localStorage.getItem(pluginStorageKeys.pendingImport);

beforeEach(() => {
  localStorage.clear();
  request.mockReset();
});
afterEach(cleanup);

describe('direct import', () => {
  it('is refused within 400 ms after a pointer drag ended', async () => {
    const { hook } = setup({ lastDragEndAt: () => Date.now() - importAfterDragGuardMs + 50 });
    await act(() => hook.result.current.importOne('a'));
    expect(request).not.toHaveBeenCalled();
  });

  it('imports one build into the current target with a new request id', async () => {
    request.mockImplementation((path: string) => Promise.resolve(path.startsWith('/plugins/target') ? target : result('completed')));
    const { hook, deps } = setup({ lastDragEndAt: () => Date.now() - importAfterDragGuardMs - 50 });
    await act(() => hook.result.current.importOne('a'));
    expect(pathsSent()).toEqual(['/plugins/target?pluginId=a', '/plugins/import']);
    expect(deps.showToast).toHaveBeenCalledWith({ kind: 'success', text: 'Imported into Lead' });
    expect(deps.addRecent).toHaveBeenCalledWith(['a']);
    expect(storedPending()).toBeNull();
  });

  it('warns without importing when the Bridge stays disconnected', async () => {
    const offline = { ...library, bridgeReady: false };
    const { hook, deps } = setup({ library: offline, reload: vi.fn(() => Promise.resolve(offline)) });
    await act(() => hook.result.current.importOne('a'));
    expect(request).not.toHaveBeenCalled();
    expect(deps.showToast).toHaveBeenCalledWith({ kind: 'warning', text: 'REAPER Bridge is disconnected. Cannot import the plugin.' });
  });
});

describe('pending import', () => {
  it('stays after "unknown", survives a new mount, blocks a direct import and is checked with the same id', async () => {
    request.mockImplementation((path: string) => Promise.resolve(path.startsWith('/plugins/target') ? target : result('unknown')));
    const first = setup();
    await act(() => first.hook.result.current.importOne('a'));
    const pending = JSON.parse(storedPending() ?? 'null') as { id: string };
    expect(pending.id).toMatch(/[0-9a-f-]{36}/);
    expect(first.hook.result.current.dialog.open).toBe(true);
    first.hook.unmount();

    request.mockReset();
    const again = setup();
    expect(again.hook.result.current.pending?.id).toBe(pending.id);
    await act(() => again.hook.result.current.importOne('b'));
    expect(request).not.toHaveBeenCalled();
    expect(again.hook.result.current.dialog.error).toBe('The previous import is unconfirmed. Check its result before adding again.');

    request.mockResolvedValue(result('completed'));
    await act(async () => again.hook.result.current.confirmDialog());
    await vi.waitFor(() => expect(storedPending()).toBeNull());
    const body = JSON.parse(String((request.mock.calls[0]?.[1] as RequestInit).body)) as { requestId: string; pluginIds: string[] };
    expect(body.requestId).toBe(pending.id);
    expect(body.pluginIds).toEqual(['a']);
  });

  it('ends when nothing reached REAPER, so the next import gets a new id', async () => {
    request.mockImplementation((path: string) =>
      path.startsWith('/plugins/target') ? Promise.resolve(target) : Promise.reject(new ApiError({ message: 'not dispatched', status: 503, code: 'plugin_import_not_dispatched' })),
    );
    const { hook } = setup();
    await act(() => hook.result.current.openChainImport());
    await act(async () => hook.result.current.confirmDialog());
    await vi.waitFor(() => expect(hook.result.current.busy).toBe(false));
    expect(hook.result.current.pending).toBeNull();
    expect(storedPending()).toBeNull();
    expect(hook.result.current.dialog.target).toBeNull();
    expect(hook.result.current.dialog.error).toBe('not dispatched');
  });

  it('refuses a chain with an unavailable plug-in', async () => {
    const { hook } = setup({ chain: ['a', 'gone'] });
    await act(() => hook.result.current.openChainImport());
    expect(request).not.toHaveBeenCalled();
    expect(hook.result.current.dialog.error).toBe('The chain contains unavailable plugins. Remove them before importing.');
  });
});
