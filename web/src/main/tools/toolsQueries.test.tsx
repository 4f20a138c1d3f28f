import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { useRefetchWhenJobsFinish, useToolCatalog, useToolInstallations, useToolJobs } from './toolsQueries';
import type { ToolJob } from './toolsTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const calls = (path: string) => request.mock.calls.filter(([called]) => called === path).length;

const job = (state: string): ToolJob => ({ jobId: 'j1', packageId: 'p', version: '1', state, completedBytes: 0, totalBytes: 10, bytesPerSecond: 0, actions: [] });

function usePanelQueries(active: boolean) {
  const jobs = useToolJobs(active);
  useToolCatalog(active);
  useToolInstallations(active);
  useRefetchWhenJobsFinish(jobs.data?.jobs);
  return jobs;
}

let jobStates: string[];
beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  request.mockReset();
  jobStates = [];
  request.mockImplementation(async (path: string) => {
    if (path === '/tools/jobs') return { jobs: [job(jobStates.length > 1 ? (jobStates.shift() as string) : (jobStates[0] ?? 'completed'))] };
    if (path === '/tools/catalog') return { packages: [], refreshAvailable: false };
    if (path === '/tools/installations') return { installations: [] };
    throw new Error(`unexpected ${path}`);
  });
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
});

describe('tools polling', () => {
  it('polls jobs every second while one downloads, then once a minute, and refetches the catalogue and installations when it completes', async () => {
    jobStates = ['downloading', 'downloading', 'downloading', 'completed'];
    renderHook(() => usePanelQueries(true), { wrapper });
    await elapse(0);
    expect([calls('/tools/jobs'), calls('/tools/catalog'), calls('/tools/installations')]).toEqual([1, 1, 1]);

    await elapse(1000);
    await elapse(1000);
    expect(calls('/tools/jobs')).toBe(3);
    expect([calls('/tools/catalog'), calls('/tools/installations')]).toEqual([1, 1]);

    await elapse(1000); // the job answers "completed"
    await elapse(50);
    expect(calls('/tools/jobs')).toBe(4);
    expect([calls('/tools/catalog'), calls('/tools/installations')]).toEqual([2, 2]);

    await elapse(30000);
    expect(calls('/tools/jobs')).toBe(4);
    await elapse(30000);
    expect(calls('/tools/jobs')).toBe(5);
    // The same finished set does not refetch again (the minute's own refetch aside).
    expect(calls('/tools/catalog')).toBeLessThanOrEqual(3);
  });

  it('does not refetch when the first answer already holds finished jobs', async () => {
    jobStates = ['failed'];
    renderHook(() => usePanelQueries(true), { wrapper });
    await elapse(0);
    await elapse(5000);
    expect([calls('/tools/jobs'), calls('/tools/catalog'), calls('/tools/installations')]).toEqual([1, 1, 1]);
  });

  it('sends nothing while hidden and stops polling when hidden again', async () => {
    jobStates = ['downloading'];
    const { rerender } = renderHook(({ active }) => usePanelQueries(active), { wrapper, initialProps: { active: false } });
    await elapse(5000);
    expect(request).not.toHaveBeenCalled();
    rerender({ active: true });
    await elapse(0);
    await elapse(2000);
    expect(calls('/tools/jobs')).toBe(3);
    rerender({ active: false });
    await elapse(5000);
    expect(calls('/tools/jobs')).toBe(3);
  });
});
