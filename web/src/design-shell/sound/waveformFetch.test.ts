import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarFetch } from '../../desktopShell';
import { parseWaveformServerTiming } from './serverTiming';
import { fetchSoundWaveform, reportSlowWaveform, waveformClock, waveformFetchTiming } from './waveformFetch';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarFetch: vi.fn(),
}));
const request = vi.mocked(sidecarFetch);

/** A page clock that moves only when the test says so. */
let clockMs = 0;
const advance = (ms: number) => (clockMs += ms);

const waveformResponse = (extraHeaders: Record<string, string> = {}) =>
  new Response(new Float32Array([0.5, 0.25]).buffer, {
    headers: { 'X-Waveform-Format': 'float32-le-peaks-v2', 'X-Waveform-Channels': '1', 'X-Waveform-Points': '2', 'X-Waveform-Duration': '4', ...extraHeaders },
  });

/** Answers after `headersMs`, assigning the request id after `endpointMs`. */
function answerWith(response: Response, endpointMs: number, headersMs: number) {
  request.mockImplementation(async (_path, _options, onRequestId) => {
    advance(endpointMs);
    onRequestId?.('req-1');
    advance(headersMs);
    return response;
  });
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  clockMs = 1000;
  vi.spyOn(waveformClock, 'now').mockImplementation(() => clockMs);
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  request.mockReset();
});
afterEach(() => vi.restoreAllMocks());

describe('fetchSoundWaveform', () => {
  it('asks for the points and priority, decodes the body and keeps the timing', async () => {
    answerWith(waveformResponse({ 'Server-Timing': 'queue;dur=2.5, total;dur=9, other;dur=1, pack;dur=x' }), 3, 7);
    const waveform = await fetchSoundWaveform(42, 1500, undefined, 'background');
    expect(request.mock.calls[0]?.[0]).toBe('/sound-library/assets/42/waveform?maxPoints=1500&priority=background');
    expect({ assetId: waveform.assetId, peaks: [...waveform.peaks], duration: waveform.duration }).toEqual({ assetId: 42, peaks: [0.5, 0.25], duration: 4 });
    expect(waveformFetchTiming(waveform)).toMatchObject({ requestId: 'req-1', priority: 'background', queryAt: 1000, fetchAt: 1003, headersAt: 1010, serverMs: { queue: 2.5, total: 9 } });
    expect(warn).not.toHaveBeenCalled();
  });

  it('encodes the asset id it puts into the path', async () => {
    answerWith(waveformResponse(), 0, 0);
    await fetchSoundWaveform('7/../../x' as unknown as number);
    expect(request.mock.calls[0]?.[0]).toBe('/sound-library/assets/7%2F..%2F..%2Fx/waveform?maxPoints=1200&priority=foreground');
  });

  it('warns once about a request of a second or more, with its phases', async () => {
    answerWith(waveformResponse({ 'Server-Timing': 'waveform;dur=800.4' }), 100, 900);
    const waveform = await fetchSoundWaveform(5);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0]).toEqual([
      '[sound-waveform] slow',
      { assetId: 5, phase: 'request', source: 'request', priority: 'foreground', totalMs: 1000, requestId: 'req-1', endpointMs: 100, headersMs: 900, bodyMs: 0, parseMs: 0, serverMs: { waveform: 800 } },
    ]);

    warn.mockClear();
    reportSlowWaveform(waveform, { selectedAt: 5000, displayedAt: 6200 });
    expect(warn.mock.calls[0]?.[1]).toEqual({ assetId: 5, phase: 'display', source: 'cache', priority: 'foreground', totalMs: 1200, displayMs: 1200 });
  });

  it.each<[string, boolean, string]>([
    ['a failure', false, 'failed'],
    ['an abort', true, 'cancelled'],
  ])('warns about %s after a second and rethrows it', async (_name, abort, phase) => {
    const controller = new AbortController();
    const failure = new Error('gone');
    request.mockImplementation(async () => {
      advance(1200);
      if (abort) controller.abort();
      throw failure;
    });
    await expect(fetchSoundWaveform(9, 1200, controller.signal)).rejects.toBe(failure);
    expect(warn.mock.calls[0]).toEqual(['[sound-waveform] slow', { assetId: 9, requestId: '', priority: 'foreground', phase, totalMs: 1200 }]);
  });

  it('rejects a body at odds with its channel count with a decode error, not a crash', async () => {
    answerWith(waveformResponse({ 'X-Waveform-Channels': '1e9' }), 0, 0);
    await expect(fetchSoundWaveform(3)).rejects.toMatchObject({ name: 'WaveformDecodeError' });
  });
});

describe('parseWaveformServerTiming', () => {
  it.each<[string | null, Record<string, number>]>([
    [null, {}],
    ['guard-queue;dur=1, loop-lag;dur=0.25', { 'guard-queue': 1, 'loop-lag': 0.25 }],
    ['Total;dur=3, asset;desc="x";dur=2, store;dur=, auth;dur=Infinity, queue;dur=4', { queue: 4 }],
  ])('%s', (header, expected) => expect(parseWaveformServerTiming(header)).toEqual(expected));
});
