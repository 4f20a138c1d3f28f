// Fetches a sound's waveform from the sidecar, decodes it, and keeps how long each step took so
// that a slow waveform can be reported on the console.
import { sidecarFetch } from '../../desktopShell';
import { decodeWaveformResponse, defaultWaveformPoints, type DecodedWaveform } from './waveformDecode';
import { parseWaveformServerTiming } from './serverTiming';

export type WaveformPriority = 'foreground' | 'background';

/** Page-clock times (ms) of one fetch, and the server's phases. */
export interface WaveformFetchTiming {
  requestId: string;
  priority: WaveformPriority;
  queryAt: number;
  fetchAt: number;
  headersAt: number;
  bodyAt: number;
  parsedAt: number;
  serverMs: Record<string, number>;
}

/** When a view asked for the waveform and when it was drawn, on the same clock. */
export interface WaveformDisplayTimes {
  selectedAt?: number;
  displayedAt?: number;
}

export const slowWaveformMs = 1000;
const slowWaveformMessage = '[sound-waveform] slow';

/** The page clock of these timings. */
export const waveformClock = { now: (): number => performance.now() };

const timings = new WeakMap<DecodedWaveform, WaveformFetchTiming>();

export const waveformFetchTiming = (waveform: DecodedWaveform): WaveformFetchTiming | undefined => timings.get(waveform);

export const soundWaveformPath = (assetId: number, maxPoints: number, priority: WaveformPriority): string =>
  `/sound-library/assets/${encodeURIComponent(String(assetId))}/waveform?maxPoints=${encodeURIComponent(String(maxPoints))}&priority=${priority}`;

export async function fetchSoundWaveform(
  assetId: number,
  maxPoints: number = defaultWaveformPoints,
  signal?: AbortSignal,
  priority: WaveformPriority = 'foreground',
): Promise<DecodedWaveform> {
  const queryAt = waveformClock.now();
  let requestId = '';
  let fetchAt = queryAt;
  try {
    const response = await sidecarFetch(soundWaveformPath(assetId, maxPoints, priority), signal ? { signal } : {}, (id) => {
      requestId = id;
      fetchAt = waveformClock.now();
    });
    const headersAt = waveformClock.now();
    const bytes = await response.arrayBuffer();
    const bodyAt = waveformClock.now();
    const waveform: DecodedWaveform = { ...decodeWaveformResponse(response.headers, bytes), assetId };
    const parsedAt = waveformClock.now();
    const serverMs = parseWaveformServerTiming(response.headers.get('Server-Timing'));
    timings.set(waveform, { requestId, priority, queryAt, fetchAt, headersAt, bodyAt, parsedAt, serverMs });
    reportSlowWaveform(waveform);
    return waveform;
  } catch (failure) {
    const totalMs = waveformClock.now() - queryAt;
    if (totalMs >= slowWaveformMs) {
      console.warn(slowWaveformMessage, {
        assetId,
        requestId,
        priority,
        phase: signal?.aborted ? 'cancelled' : 'failed',
        totalMs: wholeMs(totalMs),
      });
    }
    throw failure;
  }
}

const wholeMs = (ms: number): number => Math.max(0, Math.round(ms));

/** Warns on the console when a waveform took a second or more, from the request (or the selection) to the decode (or the drawing). */
export function reportSlowWaveform(waveform: DecodedWaveform, display?: WaveformDisplayTimes): void {
  const timing = timings.get(waveform);
  if (!timing) return;
  const end = display?.displayedAt ?? timing.parsedAt;
  const beginning = display?.selectedAt ?? timing.queryAt;
  if (end - beginning < slowWaveformMs) return;
  const fromRequest = timing.queryAt >= beginning;
  const shown = display !== undefined && (display.displayedAt !== undefined || display.selectedAt !== undefined);
  const report: Record<string, unknown> = {
    assetId: waveform.assetId,
    phase: shown ? 'display' : 'request',
    source: fromRequest ? 'request' : 'cache',
    priority: timing.priority,
    totalMs: wholeMs(end - beginning),
  };
  if (fromRequest) {
    Object.assign(report, {
      requestId: timing.requestId,
      endpointMs: wholeMs(timing.fetchAt - timing.queryAt),
      headersMs: wholeMs(timing.headersAt - timing.fetchAt),
      bodyMs: wholeMs(timing.bodyAt - timing.headersAt),
      parseMs: wholeMs(timing.parsedAt - timing.bodyAt),
      serverMs: Object.fromEntries(Object.entries(timing.serverMs).map(([name, ms]) => [name, wholeMs(ms)])),
    });
  }
  if (shown) {
    report.displayMs = wholeMs(fromRequest ? end - timing.parsedAt : end - beginning);
    if (fromRequest) report.selectionToQueryMs = wholeMs(timing.queryAt - beginning);
  }
  console.warn(slowWaveformMessage, report);
}
