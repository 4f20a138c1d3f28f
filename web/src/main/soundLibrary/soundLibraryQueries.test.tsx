import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { soundLibraryKeys, useSoundDatabases, useSoundSearch, useStartUcsJob, useUcsJob, waveformQueryOptions } from './soundLibraryQueries';
import type { SoundSearchPage } from './soundLibraryTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
/** Lets the fake clock run and the answers settle. */
const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  request.mockReset();
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
  localStorage.clear();
});

const searchPage = (n: number, refining: boolean, next: string | null = `c${n + 1}`): SoundSearchPage => ({
  records: [],
  total: 3,
  next_cursor: next,
  expansion: null,
  warning: '',
  smart: true,
  refining,
  workflow_pending: [],
  query: `page ${n}`,
});

describe('useSoundSearch', () => {
  it('polls a refining first page every 400 ms and offers no next page until it settles', async () => {
    const answers = [searchPage(1, true), searchPage(1, true), searchPage(1, false)];
    request.mockImplementation(async () => answers.shift() ?? searchPage(1, false));
    const { result } = renderHook(() => useSoundSearch({ q: 'door', smart: true }), { wrapper });
    await elapse(0);
    expect([result.current.data?.pages[0]?.refining, result.current.hasNextPage]).toEqual([true, false]);
    await elapse(2000);
    expect([result.current.data?.pages[0]?.refining, result.current.hasNextPage]).toEqual([false, true]);
    expect(request).toHaveBeenCalledTimes(3);
    await elapse(5000);
    expect(request).toHaveBeenCalledTimes(3);
  });

  it('keeps only the first page when a search with three pages cached stops refining', async () => {
    const params = { q: 'rain', smart: true };
    client.setQueryData(soundLibraryKeys.search(params), { pages: [searchPage(1, true), searchPage(2, false), searchPage(3, false, null)], pageParams: [null, 'c2', 'c3'] });
    request.mockImplementation(async (path) => {
      const cursor = new URL(path, 'http://x').searchParams.get('cursor');
      return cursor === null ? searchPage(1, false) : searchPage(Number(cursor.slice(1)), false, cursor === 'c3' ? null : 'c3');
    });
    const { result } = renderHook(() => useSoundSearch(params), { wrapper });
    await elapse(1000);
    expect(result.current.data?.pages.map((p) => [p.query, p.refining])).toEqual([['page 1', false]]);
    expect(result.current.data?.pageParams).toEqual([null]);
  });

  it('answers an empty scope without a request', async () => {
    const { result } = renderHook(() => useSoundSearch({ q: 'x', databaseIds: [] }), { wrapper });
    await elapse(0);
    expect(result.current.data?.pages[0]?.total).toBe(0);
    expect(request).not.toHaveBeenCalled();
  });
});

describe('useUcsJob', () => {
  it.each<[string, () => Promise<unknown>]>([
    ['completed in capitals', async () => ({ job: { id: 'j1', status: 'COMPLETED' } })],
    [
      'gone (404)',
      async () => {
        throw new ApiError({ message: 'Not Found', status: 404, code: 'not_found' });
      },
    ],
  ])('stops polling a job that is %s', async (_name, last) => {
    let calls = 0;
    request.mockImplementation(async () => (++calls < 2 ? { job: { id: 'j1', status: 'running' } } : last()));
    renderHook(() => useUcsJob('j1'), { wrapper });
    await elapse(0);
    await elapse(750);
    await elapse(1500); // one retry after a failure
    const settled = request.mock.calls.length;
    await elapse(5000);
    expect(request.mock.calls.length).toBe(settled);
    expect(request.mock.calls[0]?.[0]).toBe('/sound-library/ucs/jobs/j1');
  });

  it('refreshes the library once on first load and once when the job finishes', async () => {
    const statuses = ['running', 'running', 'completed'];
    request.mockImplementation(async () => ({ job: { id: 'j2', status: statuses.shift() ?? 'completed' } }));
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const keysOf = () => invalidate.mock.calls.map(([filters]) => filters?.queryKey);
    const run = [soundLibraryKeys.databases, soundLibraryKeys.searchAll, soundLibraryKeys.facetsAll, soundLibraryKeys.assetAll, soundLibraryKeys.ucsReviewSummary];
    renderHook(() => useUcsJob('j2'), { wrapper });
    await elapse(0);
    expect(keysOf()).toEqual(run);
    await elapse(5000);
    expect(request).toHaveBeenCalledTimes(3);
    expect(keysOf()).toEqual([...run, ...run]);
  });

  it('stores a started job under its key and in local storage', async () => {
    request.mockResolvedValue({ job: { id: 77, status: 'queued' } });
    const started = vi.fn();
    const { result } = renderHook(() => useStartUcsJob(started), { wrapper });
    await act(() => result.current.mutateAsync({ databaseIds: [1], mode: 'local' }));
    expect(client.getQueryData(soundLibraryKeys.ucsJob('77'))).toEqual({ job: { id: 77, status: 'queued' } });
    expect(localStorage.getItem('quillarby.soundLibrary.ucsJobId.v1')).toBe('77');
    expect(started).toHaveBeenCalledWith('77');
  });
});

describe('useSoundDatabases', () => {
  it('lays live imports over the databases and ignores an imports answer older than the one shown', async () => {
    const importAnswers = [
      { enabled: true, revision: 4, jobs: [{ jobId: 9, status: 'scanning', revision: 4, databaseId: 1 }] },
      { enabled: true, revision: 3, jobs: [] },
    ];
    request.mockImplementation(async (path) =>
      path === '/sound-library/databases'
        ? { databases: [{ id: 1, name: 'A', asset_count: 2, import_state: 'available', available_for_use: true, active_import_job_ids: [] }] }
        : importAnswers.shift() ?? { enabled: true, revision: 3, jobs: [] },
    );
    const { result } = renderHook(() => useSoundDatabases(), { wrapper });
    await elapse(0);
    expect(result.current.databases?.[0]).toMatchObject({ import_state: 'scanning', available_for_use: false, active_import_job_ids: [9] });
    await elapse(1000);
    expect(request.mock.calls.filter(([path]) => path === '/sound-library/imports')).toHaveLength(2);
    expect(result.current.imports?.revision).toBe(4);
    expect(result.current.databases?.[0]?.import_state).toBe('scanning');
  });

  it('refreshes the database counts once when an import ends, however many views follow the imports', async () => {
    let count = 48;
    let job = { jobId: 9, status: 'scanning', revision: 1, databaseId: 1 };
    request.mockImplementation(async (path) =>
      path === '/sound-library/databases'
        ? { databases: [{ id: 1, name: 'A', asset_count: count, import_state: 'available', available_for_use: true, active_import_job_ids: [] }] }
        : { enabled: true, revision: job.revision, jobs: [job] },
    );
    const databaseCalls = () => request.mock.calls.filter(([path]) => path === '/sound-library/databases').length;
    // The sidebar and a second view (the import host, say) follow the same queries.
    const { result } = renderHook(() => [useSoundDatabases(), useSoundDatabases()] as const, { wrapper });
    await elapse(0);
    expect(result.current[0].databases?.[0]?.asset_count).toBe(48);
    expect(databaseCalls()).toBe(1);
    count = 1138;
    job = { ...job, status: 'completed', revision: 2 };
    for (let turn = 0; turn < 5; turn += 1) await elapse(turn === 0 ? 1000 : 10);
    expect(result.current[0].imports?.jobs?.[0]?.status).toBe('completed');
    expect(databaseCalls()).toBe(2);
    expect(result.current[0].databases?.[0]?.asset_count).toBe(1138);
    expect(result.current[1].databases?.[0]?.asset_count).toBe(1138);
  });
});

describe('waveformQueryOptions', () => {
  it('keys by priority, id and points, and keeps background failures quiet', () => {
    expect(waveformQueryOptions(5).queryKey).toEqual(['sound-library', 'waveform', 'v3', 'foreground', 5, 1200]);
    expect([waveformQueryOptions(5, 2000, 'background').meta, waveformQueryOptions(5).meta]).toEqual([{ suppressGlobalError: true }, { suppressGlobalError: false }]);
  });
});
