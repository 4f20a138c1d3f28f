// Test-only page: exposes the sound library's data layer and the preview client to browser tests
// as `window.soundProbe`, with results reduced to plain data that crosses into the test process.
import {
  fetchPreviewStatus,
  fetchSoundWaveform,
  nextPreviewCommandId,
  playPreview,
  stopPreview,
  waveformFetchTiming,
  waveformSvgPath,
  type AudioPreviewPlayRequest,
  type PreviewCommandSlot,
} from '../../src/design-shell/sound';
import { listSoundDatabases, searchSounds, type SoundSearchParams } from '../../src/main/soundLibrary';
import { sidecarFetch } from '../../src/desktopShell';

type Outcome<T> = { ok: true; value: T } | { ok: false; failure: { name: string; message: string; status?: unknown; code?: unknown } };

async function outcome<T>(run: () => Promise<T>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await run() };
  } catch (failure) {
    const error = failure instanceof Error ? failure : new Error(String(failure));
    const fields = error as Error & { status?: unknown; code?: unknown };
    return { ok: false, failure: { name: error.name, message: error.message, status: fields.status, code: fields.code } };
  }
}

const soundsSlot: PreviewCommandSlot = { current: 0 };

const soundProbe = {
  databases: () => outcome(() => listSoundDatabases()),

  search: (params: SoundSearchParams) =>
    outcome(async () => {
      const page = await searchSounds(params);
      return { ...page, records: page.records.map(({ id, name, path, duration, channels, database_id }) => ({ id, name, path, duration, channels, database_id })) };
    }),

  /** The waveform headers as the page can read them across origins. */
  waveformHeaders: (assetId: number, maxPoints: number) =>
    outcome(async () => {
      const response = await sidecarFetch(`/sound-library/assets/${assetId}/waveform?maxPoints=${maxPoints}&priority=foreground`);
      await response.arrayBuffer();
      const names = ['X-Waveform-Format', 'X-Waveform-Channels', 'X-Waveform-Points', 'X-Waveform-Duration', 'Server-Timing'];
      return Object.fromEntries(names.map((name) => [name, response.headers.get(name)]));
    }),

  /** Fetches, decodes and draws a waveform into the page's svg. */
  drawWaveform: (assetId: number, maxPoints: number) =>
    outcome(async () => {
      const waveform = await fetchSoundWaveform(assetId, maxPoints);
      const d = waveformSvgPath(waveform.peaks);
      document.querySelector('#waveform path')?.setAttribute('d', d);
      const box = (document.querySelector('#waveform path') as SVGPathElement).getBBox();
      let loudest = 0;
      for (const peak of waveform.peaks) loudest = Math.max(loudest, peak);
      return {
        assetId: waveform.assetId,
        channelCount: waveform.channelCount,
        pointCount: waveform.pointCount,
        channelLengths: waveform.channels.map((channel) => channel.length),
        duration: waveform.duration,
        loudest,
        pathStart: d.slice(0, 6),
        box: { width: box.width, height: box.height },
        requestId: waveformFetchTiming(waveform)?.requestId ?? '',
      };
    }),

  play: (request: Omit<AudioPreviewPlayRequest, 'commandId'>) =>
    outcome(async () => {
      const commandId = nextPreviewCommandId(soundsSlot);
      return { commandId, status: await playPreview({ ...request, commandId }) };
    }),
  status: () => outcome(() => fetchPreviewStatus()),
  stop: () =>
    outcome(async () => {
      const commandId = nextPreviewCommandId(soundsSlot);
      return { commandId, status: await stopPreview('sounds', commandId) };
    }),
};

declare global {
  interface Window {
    soundProbe: typeof soundProbe;
  }
}

window.soundProbe = soundProbe;
