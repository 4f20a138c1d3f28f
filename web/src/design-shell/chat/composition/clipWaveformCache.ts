// Clip waveforms, fetched once per source and point count for the whole page and shared by
// every editor. A failed load is tried once more after a short pause; a second failure stays
// failed for the page's life (a new editor tries again).
import type { DecodedWaveform } from '../../sound';
import { fetchProjectWaveform, fetchSoundWaveform } from '../../sound';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';

export type ClipWaveformSource = { kind: 'project'; path: string } | { kind: 'asset'; assetId: number };

const loaded = new Map<string, Promise<DecodedWaveform>>();

const sourceKey = (source: ClipWaveformSource, points: number): string =>
  source.kind === 'project' ? `project\u0001${source.path}\u0001${points}` : `asset\u0001${source.assetId}\u0001${points}`;

const fetchOnce = (source: ClipWaveformSource, points: number): Promise<DecodedWaveform> =>
  source.kind === 'project' ? fetchProjectWaveform(source.path, points) : fetchSoundWaveform(source.assetId, points, undefined, 'background');

const pause = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/** The source's waveform, from the page's cache when it has loaded or is loading. */
export function loadClipWaveform(source: ClipWaveformSource, points: number): Promise<DecodedWaveform> {
  const key = sourceKey(source, points);
  const known = loaded.get(key);
  if (known) return known;
  const loading = fetchOnce(source, points).catch(async () => {
    await pause(limits.waveformRetryMs);
    return fetchOnce(source, points);
  });
  loading.catch(() => loaded.delete(key));
  loaded.set(key, loading);
  return loading;
}

/** For tests: forgets every loaded waveform. */
export const forgetClipWaveforms = (): void => loaded.clear();
