import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AudioPreviewPlayRequest, AudioPreviewStatus } from '../../../design-shell/sound';
import { SoundTransportController, statusPollMs, type ClockElement, type TransportDeps } from './soundTransportController';

const status = (patch: Partial<AudioPreviewStatus>): AudioPreviewStatus => ({
  owner: 'sounds',
  state: 'playing',
  playing: true,
  position: 0,
  duration: 20,
  rangeStart: 0,
  rangeEnd: 20,
  rate: 1,
  loop: false,
  commandId: 0,
  ...patch,
});

function setup() {
  let id = 1000;
  let now = 0;
  const element: ClockElement = { pause: vi.fn(), muted: false, currentTime: 0, playbackRate: 1, volume: 1 };
  const plays: AudioPreviewPlayRequest[] = [];
  const stops: number[] = [];
  const configures: Array<Record<string, unknown>> = [];
  let playAnswer: (request: AudioPreviewPlayRequest) => Promise<AudioPreviewStatus> = (request) =>
    Promise.resolve(status({ commandId: request.commandId, position: request.startSeconds, rangeStart: request.rangeStartSeconds ?? 0, rangeEnd: request.endSeconds ?? 20, loop: request.loop }));
  let statusAnswer: () => Promise<AudioPreviewStatus> = () => Promise.resolve(status({ commandId: id }));
  const toasts: string[] = [];
  const deps: TransportDeps = {
    play: (request) => {
      plays.push(request);
      return playAnswer(request);
    },
    stop: (_owner, commandId) => {
      stops.push(commandId);
      return Promise.resolve(status({ state: 'stopped', playing: false, commandId }));
    },
    configure: (_owner, changes) => {
      configures.push(changes as unknown as Record<string, unknown>);
      return Promise.resolve(status({ commandId: changes.commandId, loop: changes.loop ?? false }));
    },
    status: () => statusAnswer(),
    nextCommandId: (slot) => {
      id += 1;
      slot.current = id;
      return id;
    },
    now: () => now,
    setTimer: (run, ms) => window.setTimeout(run, ms),
    clearTimer: (timer) => window.clearTimeout(timer),
    clockElement: () => element,
    toast: (message) => toasts.push(message),
  };
  const controller = new SoundTransportController(deps);
  controller.setTarget({ assetId: '7', path: '/lib/rain.wav', durationSeconds: 20 });
  return {
    controller,
    element,
    plays,
    stops,
    configures,
    toasts,
    advance: (ms: number) => {
      now += ms;
    },
    answerPlayWith: (fn: typeof playAnswer) => {
      playAnswer = fn;
    },
    answerStatusWith: (fn: typeof statusAnswer) => {
      statusAnswer = fn;
    },
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

describe('SoundTransportController', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('plays the selection with the committed speed and volume, muted locally', async () => {
    const t = setup();
    t.controller.commitRate(1.5);
    t.controller.commitVolume(0.4);
    t.controller.commitSelection({ start: 25, end: 50 });
    t.controller.setOutput({ channels: [1], mono: false });
    t.controller.playPause();
    expect(t.plays).toHaveLength(1);
    expect(t.plays[0]).toMatchObject({
      owner: 'sounds',
      path: '/lib/rain.wav',
      startSeconds: 5,
      rangeStartSeconds: 5,
      endSeconds: 10,
      playbackRate: 1.5,
      volumeGain: 0.4,
      loop: false,
      channels: [1],
      mono: false,
    });
    expect(t.controller.snapshot().phase).toBe('starting');
    expect(t.element.pause).toHaveBeenCalled();
    expect(t.element.muted).toBe(true);
    await flush();
    expect(t.controller.snapshot()).toMatchObject({ phase: 'playing', playing: true });
  });

  it.each([
    ['back from 2 s restarts at 0', null, 2, -5, 0],
    ['back from 2 s inside a selection restarts at its start', { start: 5, end: 50 }, 2, -5, 1],
    ['forward near the end stops at the end', null, 18, 5, 20],
  ])('skip %s', async (_name, selection, at, by, expected) => {
    const t = setup();
    if (selection) t.controller.commitSelection(selection);
    t.controller.seekPercent((at / 20) * 100, false);
    t.controller.playPause();
    await flush();
    t.controller.skip(by);
    expect(t.plays.at(-1)?.startSeconds).toBeCloseTo(expected, 6);
  });

  it('drops the answer of an older command and stops on another owner', async () => {
    const t = setup();
    let release: (value: AudioPreviewStatus) => void = () => undefined;
    t.answerPlayWith((request) => new Promise((resolve) => (release = () => resolve(status({ commandId: request.commandId })))));
    t.controller.playPause();
    t.controller.stop();
    release(status({}));
    await flush();
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false });

    t.answerPlayWith((request) => Promise.resolve(status({ commandId: request.commandId })));
    t.controller.playPause();
    await flush();
    expect(t.controller.snapshot().phase).toBe('playing');
    t.answerStatusWith(() => Promise.resolve(status({ owner: 'projects', commandId: 99999999 })));
    await vi.advanceTimersByTimeAsync(statusPollMs);
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false });
    const stopsBefore = t.stops.length;
    await vi.advanceTimersByTimeAsync(statusPollMs * 3);
    expect(t.stops).toHaveLength(stopsBefore);
  });

  it('ignores a polled status sent before a newer command', async () => {
    const t = setup();
    t.controller.playPause();
    await flush();
    let release: (value: AudioPreviewStatus) => void = () => undefined;
    t.answerStatusWith(() => new Promise((resolve) => (release = resolve)));
    await vi.advanceTimersByTimeAsync(statusPollMs);
    t.controller.toggleLoop();
    release(status({ state: 'stopped', playing: false, commandId: 1 }));
    await flush();
    expect(t.controller.snapshot()).toMatchObject({ phase: 'playing', loop: true });
    expect(t.configures.at(-1)).toMatchObject({ loop: true });
  });

  it('polls at once after the play answer, then 350 ms after each answer, and stops polling once stopped', async () => {
    const t = setup();
    const polls = vi.fn(() => Promise.resolve(status({ commandId: t.controller.lastCommandId })));
    t.answerStatusWith(polls);
    t.controller.playPause();
    await flush();
    expect(polls).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(statusPollMs - 1);
    expect(polls).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(polls).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(statusPollMs);
    expect(polls).toHaveBeenCalledTimes(3);
    t.controller.stop();
    await vi.advanceTimersByTimeAsync(statusPollMs * 4);
    expect(polls).toHaveBeenCalledTimes(3);
  });

  it.each([
    ['the end of the sound', null, 20],
    ['the end of a selection', { start: 25, end: 50 }, 10],
    ['where it was stopped elsewhere', null, 7.25],
  ])('a polled stopped status leaves the playhead at %s, where the player stopped', async (_name, selection, stoppedAt) => {
    const t = setup();
    if (selection) t.controller.commitSelection(selection);
    t.controller.playPause();
    const playId = t.controller.lastCommandId;
    t.answerStatusWith(() => Promise.resolve(status({ state: 'stopped', playing: false, position: stoppedAt, commandId: playId })));
    await flush();
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false, cue: stoppedAt });
    expect(t.controller.position()).toBe(stoppedAt);
    t.advance(1000);
    expect(t.controller.position()).toBe(stoppedAt);
  });

  it('resends a rate after a failed configure', async () => {
    const t = setup();
    t.controller.playPause();
    await flush();
    const deps = t.controller as unknown as { deps: TransportDeps };
    const configure = deps.deps.configure;
    deps.deps.configure = () => Promise.reject(new Error('busy'));
    t.controller.commitRate(1.5);
    await flush();
    deps.deps.configure = configure;
    t.controller.commitRate(1.5);
    expect(t.configures.at(-1)).toMatchObject({ playbackRate: 1.5 });
  });

  it('a failed play sends a stop and shows the fallback text', async () => {
    const t = setup();
    t.answerPlayWith(() => Promise.reject(new Error('')));
    t.controller.playPause();
    await flush();
    expect(t.toasts).toEqual(['Could not start native audio preview.']);
    expect(t.stops).toHaveLength(1);
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false });
  });

  it.each([
    ['the reason', 'No audio output device is available.', 'No audio output device is available.'],
    ['the fallback without one', null, 'Could not start native audio preview.'],
  ])('a play answered in the error state shows %s and stops', async (_, error, shown) => {
    const t = setup();
    t.answerPlayWith((request) => Promise.resolve(status({ state: 'error', playing: false, commandId: request.commandId, error })));
    t.controller.playPause();
    await flush();
    expect(t.toasts).toEqual([shown]);
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false });
    await vi.advanceTimersByTimeAsync(statusPollMs * 3);
    expect(t.toasts).toHaveLength(1); // no poll repeats it
  });

  it('a new sound stops the old one and resets cue, selection and clock', async () => {
    const t = setup();
    t.controller.commitSelection({ start: 10, end: 40 });
    t.controller.playPause();
    await flush();
    t.controller.setTarget({ assetId: '8', path: '/lib/wind.wav', durationSeconds: 4 });
    expect(t.stops).toHaveLength(1);
    expect(t.controller.snapshot()).toMatchObject({ phase: 'stopped', playing: false, cue: 0, anchor: 0, selection: null });
    expect(t.controller.snapshot().clock.rangeEnd).toBe(4);
  });

  it('stops a take preview that holds the player when another sound is selected or a suspend comes', async () => {
    const t = setup();
    const takeStopped = vi.fn();
    t.controller.releasePlayer(takeStopped);
    t.controller.takeCommandId(); // the take's play
    t.controller.setTarget({ assetId: '8', path: '/lib/wind.wav', durationSeconds: 4 });
    expect(t.stops).toHaveLength(1);
    expect(takeStopped).toHaveBeenCalledTimes(1);
    // Once stopped, nothing more is sent for it.
    t.controller.setTarget({ assetId: '9', path: '/lib/hail.wav', durationSeconds: 4 });
    expect(t.stops).toHaveLength(1);

    t.controller.releasePlayer(takeStopped);
    t.controller.suspend();
    expect(t.stops).toHaveLength(2);
    expect(takeStopped).toHaveBeenCalledTimes(2);

    // A take that ended by itself, or a play of the transport, leaves nothing to stop.
    t.controller.releasePlayer(takeStopped);
    t.controller.returnPlayer();
    t.controller.setTarget({ assetId: '10', path: '/lib/snow.wav', durationSeconds: 4 });
    expect(t.stops).toHaveLength(2);
    t.controller.releasePlayer(takeStopped);
    t.controller.playPause();
    expect(takeStopped).toHaveBeenCalledTimes(3);
    await flush();
    t.controller.stop();
    const stopsBefore = t.stops.length;
    t.controller.setTarget({ assetId: '11', path: '/lib/sleet.wav', durationSeconds: 4 });
    expect(t.stops).toHaveLength(stopsBefore);
  });

  it('a suspend stops an active preview once', async () => {
    const t = setup();
    t.controller.playPause();
    await flush();
    t.controller.suspend();
    t.controller.suspend();
    expect(t.stops).toHaveLength(1);
    expect(t.controller.snapshot().phase).toBe('stopped');
  });
});
