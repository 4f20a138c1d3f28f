// One view's picture: requested from the artwork cache, decoded before it is shown, held through
// a shared object URL that is released when the view moves on.
import { useEffect, useRef, useState } from 'react';
import { releaseObjectUrl, shareObjectUrl, type SharedObjectUrl } from '../../../design-shell/sharedObjectUrls';
import type { ImagePriority, ImageVariant } from './imageKeys';
import { isImageAbortError, loadSoundImage } from './soundImageCache';

export type SoundImageStatus = 'idle' | 'loading' | 'delayed' | 'ready' | 'missing' | 'error';

export const imageDelayedAfterMs = 3000;

/** Decodes the picture once where the platform can; a picture that does not decode is missing. */
async function decodeOnce(entry: SharedObjectUrl): Promise<void> {
  if (entry.decoded || typeof Image === 'undefined') return;
  const image = new Image();
  if (typeof image.decode !== 'function') return;
  image.src = entry.url;
  await image.decode();
}

export function useSoundImageUrl(
  assetId: number,
  artworkKey: string | null | undefined,
  size: number,
  enabled: boolean,
  priority: ImagePriority,
  variant: ImageVariant,
): { status: SoundImageStatus; url: string | null } {
  const [state, setState] = useState<{ status: SoundImageStatus; url: string | null }>({ status: 'idle', url: null });
  const heldRef = useRef<SharedObjectUrl | null>(null);
  const hold = (entry: SharedObjectUrl | null) => {
    const previous = heldRef.current;
    heldRef.current = entry;
    // The same Blob shown again was taken once more, so the old hold is released either way.
    if (previous) releaseObjectUrl(previous);
  };

  useEffect(() => {
    if (!enabled || !(assetId > 0)) {
      hold(null);
      setState({ status: 'idle', url: null });
      return;
    }
    let current = true;
    const controller = new AbortController();
    setState((previous) => (previous.status === 'ready' ? previous : { status: 'loading', url: null }));
    const delayed = setTimeout(() => {
      if (current) setState((previous) => (previous.status === 'loading' ? { ...previous, status: 'delayed' } : previous));
    }, imageDelayedAfterMs);
    const finish = (next: { status: SoundImageStatus; url: string | null }, entry: SharedObjectUrl | null) => {
      clearTimeout(delayed);
      hold(entry);
      setState(next);
    };
    loadSoundImage(assetId, size, { artworkKey, priority, signal: controller.signal, variant }).then(
      async (blob) => {
        if (!current) return;
        if (!blob) {
          finish({ status: 'missing', url: null }, null);
          return;
        }
        const entry = shareObjectUrl(blob);
        try {
          await decodeOnce(entry);
        } catch {
          releaseObjectUrl(entry);
          if (current) finish({ status: 'missing', url: null }, null);
          return;
        }
        if (!current) {
          releaseObjectUrl(entry);
          return;
        }
        entry.decoded = true;
        finish({ status: 'ready', url: entry.url }, entry);
      },
      (error: unknown) => {
        if (!current || isImageAbortError(error)) return;
        finish({ status: 'error', url: null }, null);
      },
    );
    return () => {
      current = false;
      clearTimeout(delayed);
      controller.abort();
    };
  }, [assetId, artworkKey, size, enabled, priority, variant]);

  useEffect(() => () => hold(null), []);
  return state;
}
