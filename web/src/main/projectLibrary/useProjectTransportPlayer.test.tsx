import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarFetch, sidecarJson } from '../../desktopShell';
import { listenPageEvent, pageEvents } from '../../desktopShell/pageEvents';
import { CommandProvider } from '../../design-shell/commands/CommandProvider';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { buildChannelLanes } from '../../design-shell/waveformView';
import { toProjectEntry } from './projectEntry';
import { chosenChannels, chosenLaneIds, emptyChannelChoice, projectSelectionOutputs, toggleChannelLock, toggleLaneChoice, volumeGainToSend, type PlayerPhase } from './projectPlayerRules';
import type { ProjectEntry } from './projectLibraryTypes';
import { useProjectTransportPlayer } from './useProjectTransportPlayer';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
}));
const request = vi.mocked(sidecarJson);
const fetchRaw = vi.mocked(sidecarFetch);

const preview = (path: string, duration = 10, extra: Partial<Parameters<typeof toProjectEntry>[0]> = {}): ProjectEntry =>
  toProjectEntry({ path, preview_audio_path: `${path}.preview.wav`, preview_status: 'Ready', preview_duration: duration, preview_exported_at: 't1', ...extra });

interface Status {
  owner: string;
  state: string;
  playing: boolean;
  position: number;
  rangeStart: number;
  rangeEnd: number;
  duration: number;
  rate: number;
  loop: boolean;
  commandId: number;
  error?: string | null;
}
const status = (patch: Partial<Status>): Status => ({ owner: 'projects', state: 'playing', playing: true, position: 0, rangeStart: 0, rangeEnd: 10, duration: 10, rate: 1, loop: false, commandId: 0, ...patch });

let client: QueryClient;
let polled: Status | null;
/** When set, how the player answers a play (its command id added). */
let playAnswer: Partial<Status> | null;
let waveChannels: number;
const bodies = (path: string) => request.mock.calls.filter(([called]) => called === path).map(([, options]) => JSON.parse(String(options?.body ?? '{}')) as Record<string, unknown>);
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={client}>
    <CommandProvider activeModule="project_library" preferencesOpen={false}>
      {children}
    </CommandProvider>
  </QueryClientProvider>
);
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  polled = null;
  playAnswer = null;
  waveChannels = 2;
  localStorage.clear();
  request.mockReset();
  fetchRaw.mockReset();
  request.mockImplementation(async (path: string, options?: RequestInit) => {
    const body = JSON.parse(String(options?.body ?? '{}')) as { commandId?: number; startSeconds?: number; rangeStartSeconds?: number; endSeconds?: number; loop?: boolean };
    if (path === '/audio-preview/play' && playAnswer) return status({ ...playAnswer, commandId: body.commandId });
    if (path === '/audio-preview/play')
      return status({ state: 'playing', commandId: body.commandId, position: body.startSeconds, rangeStart: body.rangeStartSeconds, rangeEnd: body.endSeconds ?? 10, loop: body.loop });
    if (path === '/audio-preview/stop') return status({ state: 'stopped', playing: false, commandId: body.commandId });
    if (path === '/audio-preview/configure') return status({ commandId: body.commandId });
    if (path === '/audio-preview/status') return polled ?? status({ state: 'stopped', playing: false });
    throw new Error(`unexpected ${path}`);
  });
  fetchRaw.mockImplementation(async (_path: string, options?: RequestInit) => {
    const { maxPoints } = JSON.parse(String(options?.body)) as { maxPoints: number };
    const points = 100;
    const values = new Float32Array(points * waveChannels).fill(0.5);
    return new Response(values.buffer, {
      headers: { 'X-Waveform-Format': 'float32-le-peaks-v2', 'X-Waveform-Channels': String(waveChannels), 'X-Waveform-Points': String(Math.min(points, maxPoints)), 'X-Waveform-Duration': '10' },
    });
  });
});
afterEach(() => {
  cleanup();
  client.clear();
  vi.useRealTimers();
});

function mount(project: ProjectEntry | null, active = true) {
  const ref = { current: project };
  return renderHook(({ selected, on }: { selected: ProjectEntry | null; on: boolean }) => useProjectTransportPlayer({ active: on, selectedProject: selected, selectedProjectRef: ref }), {
    wrapper,
    initialProps: { selected: project, on: active },
  });
}

describe('project player', () => {
  it.each([
    ['a short preview asks for the most stretch needs', 10, 7200],
    ['a long one for one point per 20 ms', 300, 15000],
    ['never more than 20000', 3600, 20000],
  ])('%s', async (_, duration, points) => {
    mount(preview('/p/a.rpp', duration));
    await flush();
    expect(JSON.parse(String(fetchRaw.mock.calls[0]?.[1]?.body))).toEqual({ path: '/p/a.rpp.preview.wav', maxPoints: points });
  });

  it.each<[string, { start: number; end: number } | null, number, { startSeconds: number; rangeStartSeconds: number; endSeconds: number }]>([
    ['from the cue at the very end: from 0', null, 100, { startSeconds: 0, rangeStartSeconds: 0, endSeconds: 10 }],
    ['from the cue', null, 40, { startSeconds: 4, rangeStartSeconds: 4, endSeconds: 10 }],
    ['with a selection and the cue at its end: from its start', { start: 20, end: 50 }, 50, { startSeconds: 2, rangeStartSeconds: 2, endSeconds: 5 }],
    ['with a selection and the cue inside', { start: 20, end: 50 }, 30, { startSeconds: 3, rangeStartSeconds: 2, endSeconds: 5 }],
  ])('plays %s', async (_, selection, seekPercent, expected) => {
    const { result } = mount(preview('/p/a.rpp'));
    await flush();
    act(() => result.current.setSelection(selection));
    act(() => result.current.seek(seekPercent));
    act(() => result.current.playPause());
    await flush();
    expect(bodies('/audio-preview/play').at(-1)).toMatchObject({ owner: 'projects', path: '/p/a.rpp.preview.wav', ...expected, volumeGain: 1, loop: false, channels: [] });
    expect(result.current.phase).toBe('playing');
  });

  it('sends a volume only while playing, and the next play carries it', async () => {
    const { result } = mount(preview('/p/a.rpp'));
    await flush();
    act(() => result.current.commitVolume(40));
    expect(bodies('/audio-preview/configure')).toHaveLength(0);
    act(() => result.current.playPause());
    await flush();
    expect(bodies('/audio-preview/play').at(-1)).toMatchObject({ volumeGain: 0.4 });
    act(() => result.current.commitVolume(40));
    expect(bodies('/audio-preview/configure')).toHaveLength(0);
    act(() => result.current.commitVolume(75));
    await flush();
    expect(bodies('/audio-preview/configure').at(-1)).toMatchObject({ owner: 'projects', volumeGain: 0.75 });
    expect(localStorage.getItem('quillarby.designShell.projectsVolume')).toBe('75');
  });

  it('switches channels of the playing preview and keeps the last chip', async () => {
    const { result } = mount(preview('/p/a.rpp'));
    await flush();
    act(() => result.current.playPause());
    await flush();
    const [left, right] = result.current.lanes;
    act(() => result.current.toggleLane(left!.id));
    await flush();
    expect(bodies('/audio-preview/configure').at(-1)).toMatchObject({ channels: [1] });
    act(() => result.current.toggleLane(right!.id));
    expect(result.current.chosenIds).toEqual([right!.id]);
    expect(result.current.projectSelectionTransferRequest).toMatchObject({ projectPath: '/p/a.rpp', startSeconds: 0, endSeconds: 10, channels: [1] });
  });

  it('ignores a stale status and stops locally when another owner takes the player', async () => {
    const { result } = mount(preview('/p/a.rpp'));
    await flush();
    act(() => result.current.playPause());
    await flush();
    const playId = bodies('/audio-preview/play').at(-1)!.commandId as number;
    polled = status({ state: 'stopped', playing: false, commandId: playId - 1, position: 9 });
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(result.current.playing).toBe(true);
    polled = status({ owner: 'sounds', commandId: playId + 1 });
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(result.current.playing).toBe(false);
    expect(result.current.phase).toBe('stopped');
    expect(bodies('/audio-preview/stop')).toHaveLength(0); // nothing sent: the other owner plays on
  });

  it('shows the reason when the player cannot play (no audio device) or its output fails while playing', async () => {
    const toasts: string[] = [];
    const off = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
    const { result } = mount(preview('/p/a.rpp'));
    await flush();
    playAnswer = { state: 'error', playing: false, error: 'No audio output device is available.' };
    act(() => result.current.playPause());
    await flush();
    expect(toasts).toEqual(['No audio output device is available.']);
    expect(result.current.playing).toBe(false);
    expect(result.current.phase).toBe('stopped');

    playAnswer = null;
    act(() => result.current.playPause());
    await flush();
    const playId = bodies('/audio-preview/play').at(-1)!.commandId as number;
    polled = status({ state: 'error', playing: false, commandId: playId, error: 'The audio output failed.' });
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(toasts).toEqual(['No audio output device is available.', 'The audio output failed.']);
    expect(result.current.playing).toBe(false);
    off();
  });

  it('stops and resets when the project changes during playback', async () => {
    const { result, rerender } = mount(preview('/p/a.rpp'));
    await flush();
    act(() => result.current.setSelection({ start: 10, end: 20 }));
    act(() => result.current.playPause());
    await flush();
    rerender({ selected: preview('/p/b.rpp'), on: true });
    await flush();
    expect(bodies('/audio-preview/stop')).toHaveLength(1);
    expect(result.current).toMatchObject({ playing: false, selection: null, timeText: '00:00.00' });
  });
});

describe('player rules', () => {
  const stereo = buildChannelLanes([new Float32Array(4), new Float32Array(4)], null, 2);
  const mono = buildChannelLanes([new Float32Array(4)], null, 1);

  it('carries a locked choice from a stereo project to a mono one and back', () => {
    let choice = toggleLaneChoice(emptyChannelChoice, 'a', stereo, stereo[0]!.id);
    expect(chosenLaneIds(choice, 'a', stereo)).toEqual([stereo[1]!.id]);
    expect(chosenLaneIds(choice, 'b', stereo)).toEqual(stereo.map((lane) => lane.id)); // unlocked: this project only
    choice = toggleChannelLock(choice, 'a', stereo);
    expect(chosenLaneIds(choice, 'b', mono)).toEqual([mono[0]!.id]);
    expect(chosenLaneIds(choice, 'c', stereo)).toEqual([stereo[1]!.id]);
    expect(toggleLaneChoice(choice, 'c', stereo, stereo[0]!.id)).toBe(choice); // chips do nothing while locked
    expect(chosenChannels(stereo, [stereo[1]!.id])).toEqual([1]);
    expect(chosenChannels(stereo, stereo.map((lane) => lane.id))).toEqual([]);
  });

  it.each<[number, number | null, PlayerPhase, number | null]>([
    [50, null, 'stopped', null],
    [50, null, 'playing', 0.5],
    [50, 0.50005, 'playing', null],
    [51, 0.5, 'starting', 0.51],
    [150, 0.5, 'playing', 1],
  ])('volume %i after gain %s while %s sends %s', (volume, last, phase, expected) => {
    expect(volumeGainToSend(volume, last, phase)).toBe(expected);
  });

  it('offers the whole preview for transfer without a selection, nothing without preview audio', () => {
    expect(projectSelectionOutputs({ id: '/a.rpp', previewAudioPath: '/a.wav' }, 8, null, [])).toEqual({
      projectSelectionTimes: { audioStart: 0, audioEnd: 8 },
      hasProjectSelection: false,
      projectSelectionTransferRequest: { projectPath: '/a.rpp', startSeconds: 0, endSeconds: 8, channels: [] },
    });
    expect(projectSelectionOutputs({ id: '/a.rpp', previewAudioPath: '' }, 8, null, []).projectSelectionTransferRequest).toBeNull();
    expect(projectSelectionOutputs(null, 8, { start: 25, end: 50 }, []).projectSelectionTimes).toEqual({ audioStart: 2, audioEnd: 4 });
  });
});
