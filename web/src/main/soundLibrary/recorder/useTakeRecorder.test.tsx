import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandSystem } from '../../../design-shell';
import { pageEvents } from '../../../desktopShell';
import type { RecordingStatus } from '../soundLibraryTypes';
import { SoundTransportController } from '../transport/soundTransportController';

const api = vi.hoisted(() => ({
  status: { active: false, duration: 0, level: 0, maxReached: false, startedAt: 0, peaks: [] as number[] },
  stopAnswer: { recording: { path: '/takes/Take 1.wav', peaks: [0.4, 0.6], duration: 2 } },
  stops: 0,
  similar: [] as unknown[],
}));

vi.mock('../soundLibraryApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../soundLibraryApi')>()),
  fetchRecordingStatus: vi.fn(() => Promise.resolve({ ...api.status })),
  startRecording: vi.fn(() => {
    api.status = { ...api.status, active: true };
    return Promise.resolve({ ...api.status });
  }),
  stopRecording: vi.fn(() => {
    api.stops += 1;
    api.status = { ...api.status, active: false, maxReached: false };
    return Promise.resolve(api.stopAnswer);
  }),
  cancelRecording: vi.fn(() => Promise.resolve({})),
  fetchRecordingPreview: vi.fn(() => new Promise(() => undefined)),
  findSimilarToRecording: vi.fn((request: unknown) => {
    api.similar.push(request);
    return Promise.resolve({ query: { id: 0, path: '/takes/Take 1.wav', name: 'Take 1.wav' }, records: [{ id: 5 }], total: 1 });
  }),
}));
vi.mock('../../../design-shell/sound', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../design-shell/sound')>()),
  stopPreview: vi.fn(() => Promise.resolve({})),
  playPreview: vi.fn(() => Promise.resolve({})),
}));

const { useTakeRecorder } = await import('./useTakeRecorder');

function mount(scopedIds: number[] | null = [1]) {
  const toasts: string[] = [];
  const onToast = (event: Event) => toasts.push((event as CustomEvent<{ message: string }>).detail.message);
  window.addEventListener(pageEvents.toast, onToast);
  const controller = new SoundTransportController({
    play: vi.fn(),
    stop: vi.fn(() => Promise.resolve({} as never)),
    configure: vi.fn(),
    status: vi.fn(),
    nextCommandId: (slot) => (slot.current += 1),
    now: () => 0,
    setTimer: (run, ms) => window.setTimeout(run, ms),
    clearTimer: (id) => window.clearTimeout(id),
    clockElement: () => null,
    toast: vi.fn(),
  });
  const onResults = vi.fn();
  const searches: AbortController[] = [];
  const openTabSearch = () => {
    const controller = new AbortController();
    searches.push(controller);
    return { signal: controller.signal, deliver: (records: unknown, name: string) => !controller.signal.aborted && onResults(records, name), close: () => {} };
  };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <CommandProvider activeModule="sound_library" preferencesOpen={false}>
      {children}
    </CommandProvider>
  );
  const view = renderHook(
    () => {
      const recorder = useTakeRecorder({ active: true, controller, volume: 80, rate: 1, scopedIds, openTabSearch, fallbackName: 'Find Similar' });
      return { ...recorder, commands: useCommandSystem() };
    },
    { wrapper },
  );
  return { view, toasts, onResults, searches, cleanup: () => window.removeEventListener(pageEvents.toast, onToast) };
}

const statusWith = (patch: Partial<RecordingStatus>) => {
  api.status = { ...api.status, ...patch };
};

describe('useTakeRecorder', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    api.status = { active: false, duration: 0, level: 0, maxReached: false, startedAt: 0, peaks: [] };
    api.stopAnswer = { recording: { path: '/takes/Take 1.wav', peaks: [0.4, 0.6], duration: 2 } };
    api.stops = 0;
    api.similar = [];
  });
  afterEach(() => vi.useRealTimers());

  it('stops once by itself at the maximum length while the status keeps saying so', async () => {
    const t = mount();
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(async () => t.view.result.current.toggle());
    expect(t.view.result.current.phase).toBe('recording');
    statusWith({ duration: 10, maxReached: true });
    let stopped = false;
    const { stopRecording } = await import('../soundLibraryApi');
    vi.mocked(stopRecording).mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          // The status still says active and max reached until the stop completes.
          setTimeout(() => {
            stopped = true;
            api.stops += 1;
            api.status = { ...api.status, active: false, maxReached: false };
            resolve(api.stopAnswer);
          }, 1000);
        }),
    );
    await act(() => vi.advanceTimersByTimeAsync(150 * 5));
    expect(t.view.result.current.phase).toBe('stopping');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(stopped).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1500 * 2));
    expect(api.stops).toBe(1);
    expect(t.view.result.current.phase).toBe('ready');
    expect(t.view.result.current.takePath).toBe('/takes/Take 1.wav');
    t.cleanup();
  });

  it.each([
    ['too short', { path: '/takes/a.wav', peaks: [0.5], duration: 0.2 }, 'Recording is too short. Record at least 0.35 seconds.'],
    ['silent', { path: '/takes/b.wav', peaks: [0.001, 0.004], duration: 2 }, 'The take is silent. Check the selected input device and record again.'],
  ])('a %s take is kept with its warning', async (_name, recording, warning) => {
    api.stopAnswer = { recording };
    const t = mount();
    await act(async () => t.view.result.current.toggle());
    await act(async () => t.view.result.current.toggle());
    expect(t.toasts).toEqual([warning]);
    expect(t.view.result.current.phase).toBe('ready');
    expect(t.view.result.current.takePath).toBe(recording.path);
    t.cleanup();
  });

  it('an empty scope asks for a database and sends nothing; a scope searches into the starting tab', async () => {
    const empty = mount([]);
    await act(async () => empty.view.result.current.toggle());
    await act(async () => empty.view.result.current.toggle());
    act(() => empty.view.result.current.findSimilar());
    expect(empty.toasts).toEqual(['Select at least one database.']);
    expect(empty.view.result.current.phase).toBe('ready');
    expect(api.similar).toEqual([]);
    empty.cleanup();
    empty.view.unmount();

    const scoped = mount([1, 2]);
    await act(async () => scoped.view.result.current.toggle());
    await act(async () => scoped.view.result.current.toggle());
    await act(async () => scoped.view.result.current.findSimilar());
    expect(api.similar).toEqual([{ path: '/takes/Take 1.wav', databaseIds: [1, 2], top: 200 }]);
    expect(scoped.onResults).toHaveBeenCalledWith([{ id: 5 }], 'Take: Take 1.wav');
    scoped.cleanup();
  });

  it('a take search superseded before its answer delivers nothing and ends quietly, ready for another', async () => {
    const { findSimilarToRecording } = await import('../soundLibraryApi');
    vi.mocked(findSimilarToRecording).mockImplementationOnce(
      (_request, signal) =>
        new Promise((_resolve, reject) => signal?.addEventListener('abort', () => reject(new DOMException('The search was superseded.', 'AbortError')))),
    );
    const t = mount();
    await act(async () => t.view.result.current.toggle());
    await act(async () => t.view.result.current.toggle());
    await act(async () => void (await t.view.result.current.commands.executeCommand('sounds.record.findSimilar')));
    expect(t.view.result.current.phase).toBe('analyzing');
    expect(t.view.result.current.canToggle).toBe(false);
    expect(await act(() => t.view.result.current.commands.executeCommand('sounds.record.findSimilar'))).toBe(false);
    await act(async () => t.searches[0]?.abort());
    expect(t.view.result.current.phase).toBe('ready');
    expect(t.onResults).not.toHaveBeenCalled();
    expect(t.toasts).toEqual([]);
    expect(t.view.result.current.canFindSimilar).toBe(true);
    t.cleanup();
  });

  it('offers no cancel while a stop runs, so the stopped take is kept', async () => {
    const { cancelRecording, stopRecording } = await import('../soundLibraryApi');
    let finishStop: () => void = () => {};
    vi.mocked(stopRecording).mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          finishStop = () => {
            api.status = { ...api.status, active: false };
            resolve(api.stopAnswer);
          };
        }),
    );
    const t = mount();
    await act(async () => t.view.result.current.toggle());
    expect(t.view.result.current.canCancel).toBe(true);
    const { executeCommand } = t.view.result.current.commands;
    await act(async () => void (await executeCommand('sounds.record.toggle')));
    // The status still says the recording is active until the stop has answered.
    expect(t.view.result.current.recording).toBe(true);
    expect(t.view.result.current.canCancel).toBe(false);
    // Both straight after the stop, before a render, and after it.
    expect(await act(() => executeCommand('sounds.record.cancel'))).toBe(false);
    act(() => t.view.result.current.cancel());
    expect(await act(() => executeCommand('sounds.record.toggle'))).toBe(false);
    await act(async () => finishStop());
    expect(vi.mocked(cancelRecording)).not.toHaveBeenCalled();
    expect(t.view.result.current.phase).toBe('ready');
    expect(t.view.result.current.takePath).toBe('/takes/Take 1.wav');
    expect(t.toasts).toEqual([]);
    t.cleanup();
  });
});
