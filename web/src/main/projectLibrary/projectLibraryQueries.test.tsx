import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, sidecarFetch, sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { toProjectEntry } from './projectEntry';
import { projectListPath, type ProjectMetadataChange } from './projectLibraryApi';
import {
  projectLibraryKeys,
  useCreateProjectFolder,
  useDeleteProjectFolder,
  useExportProjectPreview,
  useLoadSelectionToTab,
  useMoveProjectToFolder,
  useProjectWatchReload,
  useProjectWaveform,
  useRenameProjectFolder,
  useUpdateProjectMetadata,
} from './projectLibraryQueries';
import { makeUniqueName } from '../sidebar/makeUniqueName';
import { useDebouncedSearch } from './useDebouncedSearch';
import { useProjectMarks } from './useProjectMarks';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
}));
const request = vi.mocked(sidecarJson);
const fetchRaw = vi.mocked(sidecarFetch);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  request.mockReset();
  fetchRaw.mockReset();
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
});

describe('project list request', () => {
  it.each([
    [{ q: '', sortBy: '' }, '/project-library/projects'],
    [{ q: 'door', sortBy: '' }, '/project-library/projects?q=door'],
    [{ q: 'a b&c', sortBy: 'name_asc' }, '/project-library/projects?q=a+b%26c&sortBy=name_asc'],
  ])('%j → %s', (params, path) => {
    expect(projectListPath(params)).toBe(path);
  });
});

describe('search debounce', () => {
  it('sends the trimmed text 280 ms after the last key, and clearing at once', async () => {
    const { result } = renderHook(() => useDebouncedSearch());
    act(() => result.current.setText('do'));
    await elapse(200);
    act(() => result.current.setText(' door '));
    await elapse(279);
    expect(result.current.query).toBe('');
    await elapse(1);
    expect(result.current.query).toBe('door');
    act(() => result.current.setText('doorbell'));
    act(() => result.current.setText('   '));
    expect(result.current.query).toBe('');
    await elapse(500);
    expect(result.current.query).toBe('');
    act(() => result.current.setBoth(' wind '));
    expect([result.current.text, result.current.query]).toEqual([' wind ', 'wind']);
  });
});

describe('watch status', () => {
  it.each([
    [['r1', 'r1', 'r1'], 0],
    [['r1', 'r2', 'r2'], 1],
    [['r1', 'r2', 'r1'], 2],
  ])('revisions %j reload the list %i times', async (revisions, reloads) => {
    const answers = [...revisions];
    request.mockImplementation(async (path: string) => {
      if (path === '/project-library/watch-status') return { revision: answers.length > 1 ? answers.shift() : answers[0] };
      return {};
    });
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    renderHook(() => useProjectWatchReload(true), { wrapper });
    // The cache tells its observers on a zero-delay timer: let it run after each answer.
    for (const wait of [0, 3000, 3000]) {
      await elapse(wait);
      await elapse(0);
    }
    expect(request.mock.calls.filter(([path]) => path === '/project-library/watch-status')).toHaveLength(3);
    expect(invalidate.mock.calls.filter(([filters]) => JSON.stringify(filters?.queryKey) === JSON.stringify(projectLibraryKeys.projectsAll))).toHaveLength(reloads);
  });

  it('does not poll while disabled', async () => {
    request.mockResolvedValue({ revision: 1 });
    renderHook(() => useProjectWatchReload(false), { wrapper });
    await elapse(10000);
    expect(request).not.toHaveBeenCalled();
  });
});

describe('mutations', () => {
  const keysOf = (spy: { mock: { calls: unknown[][] } }) => spy.mock.calls.map(([filters]) => JSON.stringify((filters as { queryKey: unknown }).queryKey));
  it.each<[string, () => { mutateAsync: (args: never) => Promise<unknown> }, unknown, string[]]>([
    ['create folder', useCreateProjectFolder, 'New Folder', ['["project-library","settings"]']],
    ['rename folder', useRenameProjectFolder, { folderId: 'f', name: 'n' }, ['["project-library","projects"]', '["project-library","settings"]']],
    ['delete folder', useDeleteProjectFolder, 'f', ['["project-library","projects"]', '["project-library","settings"]']],
    ['move', useMoveProjectToFolder, { path: '/p', folderId: null }, ['["project-library","projects"]']],
    ['metadata', useUpdateProjectMetadata, { path: '/p', favorite: true }, ['["project-library"]']],
    ['export', useExportProjectPreview, '/p', ['["project-library"]']],
    ['load to tab', useLoadSelectionToTab, { path: '/p', audioStart: 0, audioEnd: 1, preRoll: 0 }, []],
  ])('%s invalidates %j', async (_, useHook, args, keys) => {
    request.mockResolvedValue({});
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const { result } = renderHook(() => useHook(), { wrapper });
    await act(() => result.current.mutateAsync(args as never));
    expect(keysOf(invalidate)).toEqual(keys);
  });

  it('sends the folder id URL-encoded and the waveform as a POST', async () => {
    request.mockResolvedValue({});
    const { result } = renderHook(() => useRenameProjectFolder(), { wrapper });
    await act(() => result.current.mutateAsync({ folderId: 'a/b c', name: 'X' }));
    expect(request).toHaveBeenCalledWith('/project-library/folders/a%2Fb%20c', expect.objectContaining({ method: 'PATCH', body: '{"name":"X"}' }));

    const bytes = new Float32Array([0.5, 1]).buffer;
    fetchRaw.mockResolvedValue(
      new Response(bytes, { headers: { 'X-Waveform-Format': 'float32-le-peaks-v2', 'X-Waveform-Channels': '1', 'X-Waveform-Points': '2', 'X-Waveform-Duration': '3' } }),
    );
    const wave = renderHook(() => useProjectWaveform('/p/a.preview.wav', 180, 'v1'), { wrapper });
    await elapse(0);
    expect(wave.result.current.data).toMatchObject({ pointCount: 2, duration: 3, channelCount: 1 });
    expect(fetchRaw).toHaveBeenCalledWith('/project-library/projects/waveform', expect.objectContaining({ method: 'POST', body: '{"path":"/p/a.preview.wav","maxPoints":180}' }));
    renderHook(() => useProjectWaveform('', 180), { wrapper });
    await elapse(0);
    expect(fetchRaw).toHaveBeenCalledTimes(1);
  });
});

describe('optimistic marks', () => {
  const entries = [toProjectEntry({ path: '/a', favorite: false, status: 'Active' })];
  const settle = <T,>() => {
    let resolve!: (value: T) => void;
    let reject!: (error: Error) => void;
    const promise = new Promise<T>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { promise, resolve, reject };
  };

  it.each([
    ['the first fails after the second was sent: the second toggle holds', [false, true], false],
    ['the only toggle fails: reverts', [false], false],
    ['the second of two fails: back to what the first set', [true, false], true],
    ['both fail: only the newest reverts', [false, false], true],
  ])('%s', async (_, outcomes, finalFavorite) => {
    const pending: ReturnType<typeof settle<unknown>>[] = [];
    const toast = vi.fn();
    const update = vi.fn((_change: ProjectMetadataChange) => {
      const next = settle<unknown>();
      pending.push(next);
      return next.promise;
    });
    const { result } = renderHook(() => useProjectMarks(entries, { update, toast }));
    for (let i = 0; i < outcomes.length; i += 1) act(() => result.current.toggleFavorite(result.current.marked[0]!));
    // Shown at once, before any answer.
    expect(result.current.marked[0]!.favorite).toBe(outcomes.length % 2 === 1);
    for (const [i, ok] of outcomes.entries()) {
      await act(async () => {
        if (ok) pending[i]!.resolve({});
        else pending[i]!.reject(new Error(''));
      });
    }
    expect(result.current.marked[0]!.favorite).toBe(finalFavorite);
    expect(toast).toHaveBeenCalledTimes(outcomes.filter((ok) => !ok).length);
    expect(toast).toHaveBeenCalledWith('Failed to update favorite.');
    expect(update.mock.calls.map(([change]) => change)).toEqual(outcomes.map((__, i) => ({ path: '/a', favorite: i % 2 === 0 })));
  });

  it('marks done as status and shows Active when the record said done', () => {
    const doneEntries = [toProjectEntry({ path: '/d', status: 'Done' })];
    const update = vi.fn(() => new Promise<unknown>(() => undefined));
    const { result } = renderHook(() => useProjectMarks(doneEntries, { update, toast: vi.fn() }));
    expect(result.current.marked[0]).toMatchObject({ done: true, status: 'Done' });
    act(() => result.current.toggleDone(result.current.marked[0]!));
    expect(result.current.marked[0]).toMatchObject({ done: false, status: 'Active' });
    expect(update).toHaveBeenCalledWith({ path: '/d', status: 'Active' });
  });
});

describe('errors the project library reports itself', () => {
  it('toasts nothing for a folder name that already exists and is retried under the next name', async () => {
    const toasts: string[] = [];
    const listen = (event: Event) => toasts.push(String((event as CustomEvent<{ message: string }>).detail.message));
    window.addEventListener('quillarby:toast', listen);
    request.mockImplementation(async (_path: string, options?: RequestInit) => {
      const { name } = JSON.parse(String(options?.body)) as { name: string };
      if (name === 'New Folder') throw new ApiError({ message: 'A folder named New Folder already exists.', status: 409, code: 'conflict' });
      if (name === 'New Folder 2') return { folder: { id: 'f2', name } };
      throw new ApiError({ message: 'Disk full', status: 500, code: 'io' });
    });
    const { result } = renderHook(() => useCreateProjectFolder(), { wrapper });
    const created = await act(() => makeUniqueName('New Folder', [], (name) => result.current.mutateAsync(name)));
    expect(created).toEqual({ folder: { id: 'f2', name: 'New Folder 2' } });
    await expect(act(() => result.current.mutateAsync('Other'))).rejects.toThrow('Disk full');
    window.removeEventListener('quillarby:toast', listen);
    expect(toasts).toEqual([]);
  });
});
