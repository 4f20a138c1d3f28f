// Fetches the waveforms of the rows just below and above the selected one in the background, so
// that stepping to them finds their waveform at once.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { fetchSoundWaveform, waveformPointsForDuration } from '../../../design-shell/sound';
import { soundLibraryKeys } from '../soundLibraryQueries';
import type { SoundRow } from '../soundRow';

export const neighbourPrefetchDelayMs = 250;
export const neighbourPrefetchMaxBytes = 20 * 1024 * 1024;

export function useNeighbourWaveformPrefetch(enabled: boolean, rows: readonly SoundRow[], selectedIndex: number): void {
  const client = useQueryClient();
  const selectedId = rows[selectedIndex]?.id ?? null;
  useEffect(() => {
    if (!enabled || selectedId === null) return;
    const controller = new AbortController();
    const neighbours = [rows[selectedIndex + 1], rows[selectedIndex - 1]].filter((row): row is SoundRow => row !== undefined);
    const run = async () => {
      for (const row of neighbours) {
        if (controller.signal.aborted) return;
        const assetId = Number(row.id);
        if (!Number.isFinite(assetId) || row.id === selectedId) continue;
        if (row.sizeBytes !== null && row.sizeBytes > neighbourPrefetchMaxBytes) continue;
        const points = waveformPointsForDuration(row.durationSeconds ?? 0);
        const foregroundKey = soundLibraryKeys.waveform(assetId, points, 'foreground');
        if (client.getQueryData(foregroundKey) !== undefined) continue;
        try {
          const waveform = await fetchSoundWaveform(assetId, points, controller.signal, 'background');
          if (!controller.signal.aborted) client.setQueryData(foregroundKey, waveform);
        } catch {
          // A neighbour that fails is fetched again when it is selected.
        }
      }
    };
    const timer = window.setTimeout(() => void run(), neighbourPrefetchDelayMs);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
    // The rows matter only through the neighbours of the selected one.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enabled, selectedId, rows[selectedIndex + 1]?.id, rows[selectedIndex - 1]?.id, client]);
}
