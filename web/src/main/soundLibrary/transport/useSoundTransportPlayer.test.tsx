import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider } from '../../../design-shell';
import type { DecodedWaveform } from '../../../design-shell/sound';
import type { SoundRow } from '../soundRow';

const waveformCalls: Array<{ assetId: number; priority: string }> = [];
const playCalls: unknown[] = [];

vi.mock('../../../design-shell/sound', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../../design-shell/sound')>();
  return {
    ...actual,
    fetchSoundWaveform: vi.fn((assetId: number, maxPoints: number, _signal?: AbortSignal, priority = 'foreground') => {
      waveformCalls.push({ assetId, priority });
      // Ids of 100 and above are stereo sounds.
      const channels = assetId >= 100 ? [new Float32Array([0.5, 0.5]), new Float32Array([0.3, 0.3])] : [new Float32Array([0.5, 0.5])];
      const waveform: DecodedWaveform = { assetId, channelCount: channels.length, channels, peaks: new Float32Array([0.5, 0.5]), duration: 2, pointCount: maxPoints };
      return Promise.resolve(waveform);
    }),
    playPreview: vi.fn((request: { commandId: number }) => {
      playCalls.push(request);
      return Promise.resolve({ owner: 'sounds', state: 'playing', playing: true, position: 0, duration: 2, rangeStart: 0, rangeEnd: 2, rate: 1, loop: false, commandId: request.commandId });
    }),
    stopPreview: vi.fn(() => Promise.resolve({ owner: 'sounds', state: 'stopped', playing: false, position: 0, duration: 2, rangeStart: 0, rangeEnd: 2, rate: 1, loop: false, commandId: 0 })),
    fetchPreviewStatus: vi.fn(() => new Promise(() => undefined)),
  };
});

const { useSoundTransportPlayer } = await import('./useSoundTransportPlayer');

const row = (id: number, sizeBytes: number | null = 1000): SoundRow => ({
  id: String(id),
  databaseId: 1,
  name: `s${id}.wav`,
  path: `/lib/s${id}.wav`,
  duration: '0:02',
  durationSeconds: 2,
  fileFormat: 'wav',
  sampleRate: '48000',
  channels: '1',
  bitDepth: '24',
  score: '',
  sizeBytes,
  tableMetadata: {},
  tags: [],
  audioLayout: null,
  artworkKey: null,
  hasArtwork: false,
});

function renderTransport(rows: SoundRow[]) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <CommandProvider activeModule="sound_library" preferencesOpen={false}>
        {children}
      </CommandProvider>
    </QueryClientProvider>
  );
  const hook = renderHook(({ selected }: { selected: SoundRow | null }) => useSoundTransportPlayer({ active: true, rows, selectedSound: selected }), {
    wrapper,
    initialProps: { selected: rows[0] ?? null },
  });
  return { ...hook, client };
}

// Effects flush when an act ends, so a timer they start needs a second act to run.
const settle = async () => {
  await act(() => vi.advanceTimersByTimeAsync(1000));
  await act(() => vi.advanceTimersByTimeAsync(1000));
};

describe('useSoundTransportPlayer waveforms', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    waveformCalls.length = 0;
    playCalls.length = 0;
  });
  afterEach(() => vi.useRealTimers());

  it('fetches only where fast arrow-key moves stop, then its neighbours below and above', async () => {
    const rows = Array.from({ length: 14 }, (_, index) => row(index + 1));
    const view = renderTransport(rows);
    await settle();
    waveformCalls.length = 0;
    for (let step = 1; step <= 10; step += 1) {
      view.rerender({ selected: rows[step] ?? null });
      await act(() => vi.advanceTimersByTimeAsync(40));
    }
    expect(waveformCalls.filter((call) => call.priority === 'foreground')).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(waveformCalls).toEqual([{ assetId: 11, priority: 'foreground' }]);
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(() => vi.advanceTimersByTimeAsync(249));
    expect(waveformCalls).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(waveformCalls.slice(1)).toEqual([
      { assetId: 12, priority: 'background' },
      { assetId: 10, priority: 'background' },
    ]);
    expect(view.result.current.waveform?.assetId).toBe(11);

    // A single step after a pause fetches nothing: the prefetch put the neighbour under the foreground key.
    view.rerender({ selected: rows[11] ?? null });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(view.result.current.waveform?.assetId).toBe(12);
    expect(waveformCalls.filter((call) => call.assetId === 12)).toHaveLength(1);
    view.unmount();
  });

  it('fetches a single step after a pause at once and never prefetches a neighbour over 20 MiB', async () => {
    const rows = [row(1), row(2), row(3, 21 * 1024 * 1024), row(4)];
    const view = renderTransport(rows);
    await settle();
    expect(waveformCalls).toEqual([
      { assetId: 1, priority: 'foreground' },
      { assetId: 2, priority: 'background' },
    ]);
    waveformCalls.length = 0;
    view.rerender({ selected: rows[3] ?? null });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(waveformCalls).toEqual([{ assetId: 4, priority: 'foreground' }]);
    await settle();
    expect(waveformCalls.map((call) => call.assetId)).toEqual([4]);
    view.unmount();
  });

  it('queued auto-play starts the selected sound from 0 once its path and duration are known', async () => {
    const rows = [row(1), row(2)];
    const view = renderTransport(rows);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    act(() => view.result.current.queueAutoPlay('2'));
    expect(playCalls).toHaveLength(0);
    view.rerender({ selected: rows[1] ?? null });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(playCalls).toHaveLength(1);
    expect(playCalls[0]).toMatchObject({ owner: 'sounds', path: '/lib/s2.wav', startSeconds: 0 });
    view.unmount();
  });

  it('keeps the last chosen lane and carries a locked choice to the next stereo sound, not to a mono one', async () => {
    const rows = [row(100), row(101), row(3)];
    const view = renderTransport(rows);
    await settle();
    const ids = () => [...view.result.current.chosenLaneIds];
    expect(view.result.current.lanes.map((lane) => lane.label)).toEqual(['L', 'R']);
    const [left, right] = view.result.current.lanes.map((lane) => lane.id) as [string, string];
    act(() => view.result.current.toggleLane(left));
    expect(ids()).toEqual([right]);
    act(() => view.result.current.toggleLane(right));
    expect(ids()).toEqual([right]);
    expect(view.result.current.channelPreviewEnabled).toBe(true);

    act(() => view.result.current.toggleChannelLock());
    view.rerender({ selected: rows[1] ?? null });
    await settle();
    expect(view.result.current.waveform?.assetId).toBe(101);
    expect(view.result.current.lanes.filter((lane) => view.result.current.chosenLaneIds.has(lane.id)).map((lane) => lane.label)).toEqual(['R']);
    act(() => view.result.current.toggleLane(view.result.current.lanes[0]?.id ?? ''));
    expect(view.result.current.chosenLaneIds.size).toBe(1);

    view.rerender({ selected: rows[2] ?? null });
    await settle();
    expect(view.result.current.lanes).toHaveLength(1);
    expect(view.result.current.chosenLaneIds.size).toBe(1);
    expect(view.result.current.channelPreviewEnabled).toBe(false);
    view.unmount();
  });
});
