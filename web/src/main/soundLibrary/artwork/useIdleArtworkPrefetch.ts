// While the sound library is shown with its Image column, the browser's idle moments fetch the
// thumbnails of the rows the table has rendered, at idle priority, so that scrolling finds them
// in memory. A new scope, or the page becoming inactive or hidden, starts over.
import { useEffect, useMemo, useRef, useState } from 'react';
import { thumbnailSize } from './imageKeys';
import { loadSoundImage } from './soundImageCache';

export interface PrefetchAsset {
  id: number | string;
  artworkKey: string | null;
  hasArtwork: boolean | null;
}

export const prefetchCandidates = 40;
export const prefetchChunk = 8;
export const prefetchIdleTimeoutMs = 120;
export const prefetchChunkGapMs = 50;

/** Rows with a positive id and artwork not ruled out, one per image, the first 40, by id. */
export function idlePrefetchCandidates(nearAssets: readonly PrefetchAsset[]): Array<{ id: number; artworkKey: string | null }> {
  const seen = new Set<string>();
  const list: Array<{ id: number; artworkKey: string | null }> = [];
  for (const asset of nearAssets) {
    const id = Number(asset.id);
    if (!(id > 0) || asset.hasArtwork === false) continue;
    const key = asset.artworkKey ? `artwork:${asset.artworkKey}` : `asset:${id}`;
    if (seen.has(key)) continue;
    seen.add(key);
    list.push({ id, artworkKey: asset.artworkKey });
  }
  return list.slice(0, prefetchCandidates).sort((a, b) => a.id - b.id);
}

function usePageVisible(): boolean {
  const [visible, setVisible] = useState(() => typeof document === 'undefined' || document.visibilityState !== 'hidden');
  useEffect(() => {
    const update = () => setVisible(document.visibilityState !== 'hidden');
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return visible;
}

function waitForIdle(signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const done = () => resolve();
    if (typeof window.requestIdleCallback === 'function') {
      const handle = window.requestIdleCallback(done, { timeout: prefetchIdleTimeoutMs });
      signal.addEventListener('abort', () => window.cancelIdleCallback(handle), { once: true });
    } else {
      const timer = setTimeout(done, prefetchIdleTimeoutMs);
      signal.addEventListener('abort', () => clearTimeout(timer), { once: true });
    }
  });
}

export function useIdleArtworkPrefetch({ active, enabled, nearAssets, scopeKey }: { active: boolean; enabled: boolean; nearAssets: readonly PrefetchAsset[]; scopeKey: string }): void {
  const visible = usePageVisible();
  const running = active && enabled && visible;
  const generationKey = running ? scopeKey : null;
  const prefetched = useRef<{ key: string | null; ids: Set<string> }>({ key: null, ids: new Set() });
  const candidates = useMemo(() => idlePrefetchCandidates(nearAssets), [nearAssets]);

  useEffect(() => {
    if (prefetched.current.key !== generationKey) prefetched.current = { key: generationKey, ids: new Set() };
    if (generationKey === null) return;
    const generation = prefetched.current;
    const nameOf = (candidate: { id: number; artworkKey: string | null }) => candidate.artworkKey ?? `asset:${candidate.id}`;
    const todo = candidates.filter((candidate) => !generation.ids.has(nameOf(candidate)));
    if (todo.length === 0) return;
    const controller = new AbortController();
    const { signal } = controller;
    void (async () => {
      await waitForIdle(signal);
      for (let start = 0; start < todo.length && !signal.aborted; start += prefetchChunk) {
        const chunk = todo.slice(start, start + prefetchChunk);
        await Promise.all(
          chunk.map((candidate) =>
            loadSoundImage(candidate.id, thumbnailSize, { artworkKey: candidate.artworkKey, priority: 'idle', variant: 'thumbnail', signal }).then(
              (blob) => {
                if (blob && prefetched.current === generation) generation.ids.add(nameOf(candidate));
              },
              () => undefined,
            ),
          ),
        );
        if (signal.aborted || prefetched.current !== generation) return;
        await new Promise((resolve) => setTimeout(resolve, prefetchChunkGapMs));
      }
    })();
    return () => controller.abort();
  }, [generationKey, candidates]);
}
