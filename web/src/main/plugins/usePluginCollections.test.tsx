import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pluginStorageKeys } from './pluginStorage';
import { usePluginCollections } from './usePluginCollections';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('plug-in collections', () => {
  const next = { folders: [{ id: 'f', name: 'Drums' }], assignments: { a: 'f' } };

  it('writes folders before they show', () => {
    const { result } = renderHook(() => usePluginCollections());
    let saved = false;
    act(() => {
      saved = result.current.saveFolders(next);
    });
    expect(saved).toBe(true);
    expect(JSON.parse(localStorage.getItem(pluginStorageKeys.folders) ?? 'null')).toEqual(next);
    expect(result.current.folderStore).toEqual(next);
  });

  it('changes nothing when the write fails', () => {
    const { result } = renderHook(() => usePluginCollections());
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    let saved = true;
    act(() => {
      saved = result.current.saveFolders(next);
    });
    expect(saved).toBe(false);
    expect(result.current.folderStore).toEqual({ folders: [], assignments: {} });
  });

  it('restores the workspace and a folder filter pointing at an existing folder', () => {
    localStorage.setItem(pluginStorageKeys.workspace, JSON.stringify({ chain: ['a', 'a'], view: 'list' }));
    localStorage.setItem(pluginStorageKeys.folders, JSON.stringify(next));
    localStorage.setItem(pluginStorageKeys.folderSelection, JSON.stringify({ id: 'f', enabled: true }));
    const { result } = renderHook(() => usePluginCollections());
    expect(result.current.workspace.chain).toEqual(['a', 'a']);
    expect(result.current.workspace.view).toBe('list');
    expect(result.current.chips.folder).toEqual({ id: 'f', enabled: true });
  });
});
