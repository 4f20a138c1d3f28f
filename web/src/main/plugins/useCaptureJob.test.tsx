import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, sidecarJson } from '../../desktopShell';
import { pluginStorageKeys } from './pluginStorage';
import type { PluginCaptureJob } from './pluginTypes';
import { useCaptureJob } from './useCaptureJob';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const job = (status: string, completed: number): PluginCaptureJob => ({ id: 'job-1', status, completed, total: 3, items: [{ pluginId: 'a', status: 'failed', error: null, reason: null }] });
const polls = () => request.mock.calls.filter(([path, init]) => path === '/plugins/captures/job-1' && !init?.method).length;

function setup() {
  const reload = vi.fn(() => Promise.resolve(null));
  const setNotice = vi.fn();
  return renderHook(() => useCaptureJob(true, reload, setNotice));
}

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  request.mockReset();
});
afterEach(cleanup);

describe('followed capture job', () => {
  it('polls a resumed job again although the sidecar answers the same id', async () => {
    let status = { status: 'cancelled', completed: 1 };
    request.mockImplementation((path: string, init?: RequestInit) => {
      if (path.endsWith('/resume')) {
        status = { status: 'running', completed: 1 };
        return Promise.resolve(job('running', 1));
      }
      if (path === '/plugins/captures/job-1' && !init?.method) return Promise.resolve(job(status.status, status.completed));
      return Promise.reject(new Error(`unexpected ${path}`));
    });
    const hook = setup();
    act(() => hook.result.current.follow(job('cancelled', 1)));
    await waitFor(() => expect(polls()).toBe(1));
    expect(hook.result.current.job?.status).toBe('cancelled');

    await act(() => hook.result.current.resume());
    await waitFor(() => expect(polls()).toBe(2));
    status = { status: 'completed', completed: 3 };
    await waitFor(() => expect(hook.result.current.job).toBeNull(), { timeout: 3000 });
    expect(sessionStorage.getItem(pluginStorageKeys.captureJob)).toBeNull();
  });

  it('stops following a stopped job when its progress is dismissed, so a new start is possible', async () => {
    request.mockImplementation((path: string, init?: RequestInit) => {
      if (path === '/plugins/captures' && init?.method === 'POST') return Promise.resolve({ ...job('queued', 0), id: 'job-2' });
      if (path === '/plugins/captures/job-2') return Promise.resolve({ ...job('running', 0), id: 'job-2' });
      if (path.startsWith('/plugins/captures/')) return Promise.resolve(job('cancelled', 1));
      return Promise.reject(new Error(`unexpected ${path}`));
    });
    const hook = setup();
    act(() => hook.result.current.follow(job('cancelled', 1)));
    await act(() => hook.result.current.start(['a']));
    expect(request.mock.calls.some(([path, init]) => path === '/plugins/captures' && init?.method === 'POST')).toBe(false);

    act(() => hook.result.current.dismiss());
    expect(hook.result.current.job).toBeNull();
    await act(() => hook.result.current.start(['a']));
    expect(request.mock.calls.some(([path, init]) => path === '/plugins/captures' && init?.method === 'POST')).toBe(true);
    expect(hook.result.current.job?.id).toBe('job-2');
  });

  it('keeps a dismissed stopped job away when the jobs are asked again, also after a reload', async () => {
    request.mockImplementation((path: string) => {
      if (path === '/plugins/captures') return Promise.resolve({ active: null, latest: job('interrupted', 1) });
      if (path === '/plugins/captures/job-1') return Promise.resolve(job('interrupted', 1));
      return Promise.reject(new Error(`unexpected ${path}`));
    });
    const first = setup();
    await act(() => first.result.current.refreshFromList(true));
    expect(first.result.current.job?.id).toBe('job-1');
    act(() => first.result.current.dismiss());
    await act(() => first.result.current.refreshFromList(true));
    await act(() => first.result.current.refreshFromList(false));
    expect(first.result.current.job).toBeNull();
    first.unmount();

    const reloaded = setup();
    await act(() => reloaded.result.current.refreshFromList(true));
    expect(reloaded.result.current.job).toBeNull();
  });

  it('clears only its own failure message when a poll recovers', async () => {
    let fail = true;
    request.mockImplementation((path: string) => {
      if (path !== '/plugins/captures/job-1') return Promise.reject(new Error(`unexpected ${path}`));
      if (fail) return Promise.reject(new ApiError({ message: 'poll failed', status: 500, code: 'internal' }));
      return Promise.resolve(job('interrupted', 1));
    });
    const reload = () => Promise.resolve(null);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const hook = renderHook(() => {
        const [notice, setNotice] = useState<string | null>(null);
        return { notice, setNotice, capture: useCaptureJob(true, reload, setNotice) };
      });
      act(() => hook.result.current.capture.follow(job('running', 0)));
      await act(async () => undefined);
      expect(hook.result.current.notice).toBe('poll failed');
      act(() => hook.result.current.setNotice('Could not save folders.'));
      fail = false;
      await act(async () => vi.advanceTimersByTime(1800));
      expect(polls()).toBe(2);
      expect(hook.result.current.notice).toBe('Could not save folders.');
    } finally {
      vi.useRealTimers();
    }
  });
});
