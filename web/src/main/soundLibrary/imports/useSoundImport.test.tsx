import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, TransportError } from '../../../desktopShell';
import type { SoundImportApi } from './soundImportApi';
import { useSoundImport } from './useSoundImport';

const database = { id: 3, name: 'Foley', assetCount: 10 };
const timing = { retryMs: 5, pollMs: 5, closeMs: 20, refreshGapMs: 0 };

function fakeApi(overrides: Partial<SoundImportApi> = {}) {
  const sent: string[] = [];
  let deliver: (frame: unknown) => void = () => {};
  const socket = { readyState: WebSocket.OPEN, send: (text: string) => sent.push(text), close: vi.fn(), addEventListener: vi.fn() } as unknown as WebSocket;
  const api: SoundImportApi = {
    startScan: vi.fn(async () => ({ jobId: 41, pipelineEnabled: false, terminal: null })),
    fetchScanJob: vi.fn(async () => ({ progress: null, terminal: null, status: 'running' })),
    controlScanJob: vi.fn(async () => ({ terminal: null })),
    fetchEmbeddingBackfillStatus: vi.fn(async () => ({ job: null })),
    controlEmbeddingBackfill: vi.fn(async () => ({})),
    openScanSocket: vi.fn(async (onMessage: (frame: unknown) => void) => {
      deliver = onMessage;
      return socket;
    }),
    ...overrides,
  };
  return { api, sent, emit: (frame: unknown) => act(() => deliver(frame)), socket };
}

const transportFailure = () => new TransportError('POST', '/sound-library/scan/start', 'r', 1, new Error('offline'));

afterEach(() => vi.restoreAllMocks());

describe('useSoundImport', () => {
  it('retries the start under one request id while the sidecar is away, then follows the job', async () => {
    let calls = 0;
    const { api } = fakeApi({
      startScan: vi.fn(async () => {
        calls += 1;
        if (calls < 3) throw transportFailure();
        return { jobId: 41, pipelineEnabled: false, terminal: null };
      }),
    });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    await act(() => result.current.beginSoundImport(['/lib/a', '/lib/b'], database));
    const ids = vi.mocked(api.startScan).mock.calls.map(([body]) => body.requestId);
    expect(ids).toHaveLength(3);
    expect(new Set(ids).size).toBe(1);
    expect(vi.mocked(api.startScan).mock.calls[0]?.[0]).toMatchObject({ roots: ['/lib/a', '/lib/b'], databaseId: 3 });
    expect(result.current.view).toMatchObject({ jobId: 41, status: 'running', target: '2 files', total: 2 });
    expect(result.current.view?.error).toBeUndefined();
  });

  it('sends a cancel pressed while the start was being retried once the job id is known', async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let calls = 0;
    const { api } = fakeApi({
      startScan: vi.fn(async () => {
        calls += 1;
        if (calls === 1) throw transportFailure();
        await gate;
        return { jobId: 41, pipelineEnabled: false, terminal: null };
      }),
    });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    let started: Promise<void> = Promise.resolve();
    act(() => {
      started = result.current.beginSoundImport(['/lib/a'], database);
    });
    await waitFor(() => expect(result.current.view?.error).toMatch(/^Connection interrupted; recovering/));
    act(() => result.current.abortSoundImport());
    expect(result.current.view?.status).toBe('cancelling');
    expect(api.controlScanJob).not.toHaveBeenCalled();
    release();
    await act(() => started);
    expect(api.controlScanJob).toHaveBeenCalledWith(41, 'cancel');
  });

  it('shows a refused start as failed without retrying', async () => {
    const { api } = fakeApi({ startScan: vi.fn(async () => Promise.reject(new ApiError({ status: 403, code: 'path_outside_library', message: 'This folder is outside the sound library folders: /etc' }))) });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    await act(() => result.current.beginSoundImport(['/etc'], database));
    expect(api.startScan).toHaveBeenCalledTimes(1);
    expect(result.current.view).toMatchObject({ status: 'failed', error: 'This folder is outside the sound library folders: /etc' });
  });

  it.each([
    ['a page fault', new TypeError('answer.jobId is not a function'), 'answer.jobId is not a function'],
    ['a failure without words', new Error(''), 'Import connection failed.'],
  ])('shows %s at the start as failed without retrying', async (_case, failure, text) => {
    const { api } = fakeApi({ startScan: vi.fn(async () => Promise.reject(failure)) });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    await act(() => result.current.beginSoundImport(['/lib/a'], database));
    await act(() => new Promise((resolve) => setTimeout(resolve, timing.retryMs * 4)));
    expect(api.startScan).toHaveBeenCalledTimes(1);
    expect(result.current.view).toMatchObject({ status: 'failed', error: text });
  });

  it('handles the first done of a job only, and closes a clean import by itself', async () => {
    const refreshLists = vi.fn();
    const { api, emit, sent } = fakeApi();
    const { result } = renderHook(() => useSoundImport({ refreshLists, api, timing }));
    await waitFor(() => expect(sent).toEqual(['{"type":"attach"}']));
    // The stream of a page that follows nothing is ignored…
    emit({ event: 'scan.progress', payload: { stats: { files: 2 } } });
    expect(result.current.view).toBeNull();
    // …except a resumed job.
    emit({ event: 'scan.started', payload: { jobId: 9, roots: ['/lib/a'], status: 'paused', resumed: true } });
    expect(result.current.view).toMatchObject({ jobId: 9, status: 'paused', target: 'a' });
    emit({ event: 'scan.resumed', payload: {} });
    emit({ event: 'scan.progress', payload: { root_total: 1, root_index: 1, index: 1, total: 2, stats: { files: 1 } } });
    expect(result.current.view).toMatchObject({ status: 'running', pct: 50, count: 1 });
    emit({ event: 'scan.done', payload: { files: 2, failed: 0, failures: [] } });
    expect(result.current.view).toMatchObject({ status: 'completed', pct: 100 });
    emit({ event: 'scan.done', payload: { files: 99, failed: 3 } });
    expect(result.current.view?.count).toBe(2);
    await waitFor(() => expect(result.current.view).toBeNull());
    expect(api.fetchEmbeddingBackfillStatus).toHaveBeenCalledWith('9');
    expect(refreshLists).toHaveBeenCalled();
  });

  it('keeps a completed import with failed files open', async () => {
    const { api } = fakeApi({ startScan: vi.fn(async () => ({ jobId: 5, pipelineEnabled: false, terminal: { event: 'scan.done', payload: { files: 1, failed: 1, failures: [{ path: '/lib/bad.wav', reason: 'unreadable' }] } } })) });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    await act(() => result.current.beginSoundImport(['/lib'], database));
    await waitFor(() => expect(api.fetchEmbeddingBackfillStatus).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, timing.closeMs * 3));
    expect(result.current.view).toMatchObject({ status: 'completed', failures: [{ file: 'bad.wav', reason: 'unreadable' }] });
    expect(result.current.minimized).toBe(false);
  });

  it('refuses a second import while one runs, and offers a choice or a toast for drops', async () => {
    const toasts: string[] = [];
    const onToast = (event: Event) => toasts.push(String((event as CustomEvent<{ message: string }>).detail.message));
    window.addEventListener('quillarby:toast', onToast);
    const { api } = fakeApi();
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    act(() => result.current.offerImport([' ', ''], [database]));
    act(() => result.current.offerImport(['/lib/a'], []));
    act(() => result.current.offerImport(['/lib/a', '/lib/a '], [database, { id: 4, name: 'Music', assetCount: 0 }]));
    expect(result.current.choice).toMatchObject({ paths: ['/lib/a'], target: 'a' });
    act(() => result.current.setChoice(null));
    expect(api.startScan).not.toHaveBeenCalled();
    await act(async () => result.current.offerImport(['/lib/a', '/lib/a'], [database]));
    await waitFor(() => expect(result.current.view?.jobId).toBe(41));
    expect(vi.mocked(api.startScan).mock.calls[0]?.[0].roots).toEqual(['/lib/a']);
    await act(() => result.current.beginSoundImport(['/lib/b'], database));
    expect(api.startScan).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual(['Drop audio files or folders to import.', 'Select a database before importing sounds.', 'Another import is already running.']);
    window.removeEventListener('quillarby:toast', onToast);
  });

  it('polls the followed job and shows a failed poll until the next good answer', async () => {
    let fail = true;
    const { api } = fakeApi({
      fetchScanJob: vi.fn(async () => {
        if (fail) throw new Error('offline');
        return { progress: { root_total: 1, root_index: 1, index: 1, total: 4, stats: { files: 1 } }, terminal: null, status: 'paused' };
      }),
    });
    const { result } = renderHook(() => useSoundImport({ refreshLists: () => {}, api, timing }));
    await act(() => result.current.beginSoundImport(['/lib/a'], database));
    await waitFor(() => expect(result.current.view?.error).toBe('Connection interrupted; checking again. offline'));
    fail = false;
    await waitFor(() => expect(result.current.view).toMatchObject({ status: 'paused', pct: 25 }));
    expect(result.current.view?.error).toBeUndefined();
  });

  it('follows an analysis found running, refreshing the lists, and keeps it closed against answers older than the Close', async () => {
    const refreshLists = vi.fn();
    const { api } = fakeApi();
    const { result } = renderHook(() => useSoundImport({ refreshLists, api, timing }));
    const job = (state: string, current: number, failures: unknown[] = []) => ({ job_id: 'library-1', running: state === 'running', state, phase: 'audio-analysis', current, total: 400, failures });
    const before = Date.now() - 1000;
    act(() => result.current.onAnalysisStatus(job('running', 23), before));
    expect(result.current.view).toMatchObject({ kind: 'embedding', status: 'running', count: 23 });
    expect(result.current.minimized).toBe(true);
    expect(refreshLists).toHaveBeenCalledTimes(1);
    act(() => result.current.onAnalysisStatus(job('completed', 400, [{ path: '/lib/Gone.wav', reason: 'missing' }])));
    expect(result.current.view).toMatchObject({ status: 'completed' });
    expect(result.current.minimized).toBe(false);
    expect(refreshLists).toHaveBeenCalledTimes(2);
    act(() => result.current.abortSoundImport());
    expect(result.current.view).toBeNull();
    // The answer cached from before (the job running at 23) comes round again: it stays closed.
    act(() => result.current.onAnalysisStatus(job('running', 23), before));
    expect(result.current.view).toBeNull();
    act(() => result.current.onAnalysisStatus(job('completed', 400, [{ path: '/lib/Gone.wav', reason: 'missing' }])));
    expect(result.current.view).toBeNull();
  });
});
