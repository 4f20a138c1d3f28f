// One view's picture: requested from the artwork cache, decoded before it is shown, held through
// a shared object URL that is released when the view moves on. A picture that memory already
// holds is shown in the very render that asks for it, so a row mounting during a scroll paints
// with its thumbnail.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { acquireObjectUrl, peekObjectUrl, releaseObjectUrl, shareObjectUrl, type SharedObjectUrl } from '../../../design-shell/sharedObjectUrls';
import type { ImagePriority, ImageVariant } from './imageKeys';
import { isImageAbortError, loadSoundImage, peekSoundImage } from './soundImageCache';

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

interface ViewState {
  /** The request a settled state (ready, missing, error) belongs to; null otherwise. */
  key: string | null;
  status: SoundImageStatus;
  url: string | null;
  entry: SharedObjectUrl | null;
}

const idleState: ViewState = { key: null, status: 'idle', url: null, entry: null };
const loadingState: ViewState = { ...idleState, status: 'loading' };

/**
 * `showFromMemory`: while not enabled (a thumbnail not yet near the viewport), a picture that
 * memory already holds is shown all the same; nothing is requested.
 */
export function useSoundImageUrl(
  assetId: number,
  artworkKey: string | null | undefined,
  size: number,
  enabled: boolean,
  priority: ImagePriority,
  variant: ImageVariant,
  showFromMemory = false,
): { status: SoundImageStatus; url: string | null } {
  const requestKey = assetId > 0 && (enabled || showFromMemory) ? `${assetId}:${artworkKey ?? ''}:${size}:${variant}` : null;

  /** The state memory gives for the request now, or null when memory cannot settle it. */
  const fromMemory = (shown: ViewState): ViewState | null => {
    if (requestKey === null) return null;
    const hit = peekSoundImage(assetId, size, { artworkKey, variant });
    if (hit === undefined) return null;
    if (hit.blob === null) return enabled ? { key: requestKey, status: 'missing', url: null, entry: null } : null;
    const entry = peekObjectUrl(hit.blob);
    // A picture that replaces another is shown only once decoded, so no blank frame comes between.
    if (shown.status === 'ready' && !entry.decoded) return null;
    return { key: requestKey, status: 'ready', url: entry.url, entry };
  };

  const [state, setState] = useState<ViewState>(() => fromMemory(idleState) ?? idleState);
  // The request being loaded: its own answer shows it (decoded), memory is not asked meanwhile.
  const loadingKeyRef = useRef<string | null>(null);
  let shown = state;
  if (state.key !== requestKey && loadingKeyRef.current !== requestKey) {
    const next = fromMemory(state);
    if (next) {
      shown = next;
      setState(next);
    }
  }
  // A picture asked for and not yet settled is loading from the render that asks for it: a row
  // coming near the viewport during a scroll renders once for that, not once more for the request.
  if (enabled && requestKey !== null && shown.status === 'idle') shown = loadingState;
  const shownRef = useRef(shown);
  shownRef.current = shown;

  // The shown picture's URL is held from the commit that shows it until another replaces it.
  const heldRef = useRef<SharedObjectUrl | null>(null);
  const shownEntry = shown.entry;
  useLayoutEffect(() => {
    const previous = heldRef.current;
    heldRef.current = shownEntry ? acquireObjectUrl(shownEntry.blob) : null;
    if (previous) releaseObjectUrl(previous);
    // Revoked between the render and this commit: show the Blob's new URL.
    const held = heldRef.current;
    if (held && held !== shownEntry) setState((current) => (current.entry === shownEntry ? { ...current, url: held.url, entry: held } : current));
  }, [shownEntry]);
  useLayoutEffect(
    () => () => {
      if (heldRef.current) releaseObjectUrl(heldRef.current);
      heldRef.current = null;
    },
    [],
  );

  useEffect(() => {
    const current = shownRef.current;
    if (!enabled || requestKey === null) {
      // Not asked for: idle, unless memory showed this very picture.
      const keep = current.status === 'idle' || (current.status === 'ready' && current.key !== null && current.key === requestKey);
      if (!keep) setState(idleState);
      return;
    }
    if (current.key === requestKey) return;
    let live = true;
    loadingKeyRef.current = requestKey;
    const controller = new AbortController();
    // Idle shows as loading already (above), so this renders only when the state of another
    // request (missing, error, delayed) gives way; a ready picture stays until the new one is there.
    if (current.status !== 'ready' && current.status !== 'loading') setState(loadingState);
    const delayed = setTimeout(() => {
      if (live) setState((previous) => (previous.status === 'loading' || previous.status === 'idle' ? { ...idleState, status: 'delayed' } : previous));
    }, imageDelayedAfterMs);
    const finish = (next: ViewState) => {
      clearTimeout(delayed);
      loadingKeyRef.current = null;
      setState(next);
    };
    loadSoundImage(assetId, size, { artworkKey, priority, signal: controller.signal, variant }).then(
      async (blob) => {
        if (!live) return;
        if (!blob) {
          finish({ key: requestKey, status: 'missing', url: null, entry: null });
          return;
        }
        // Held while it decodes; the view takes its own hold when it shows it.
        const entry = shareObjectUrl(blob);
        try {
          await decodeOnce(entry);
          if (!live) return;
          entry.decoded = true;
          finish({ key: requestKey, status: 'ready', url: entry.url, entry });
        } catch {
          if (live) finish({ key: requestKey, status: 'missing', url: null, entry: null });
        } finally {
          releaseObjectUrl(entry);
        }
      },
      (error: unknown) => {
        if (!live || isImageAbortError(error)) return;
        finish({ key: requestKey, status: 'error', url: null, entry: null });
      },
    );
    return () => {
      live = false;
      if (loadingKeyRef.current === requestKey) loadingKeyRef.current = null;
      clearTimeout(delayed);
      controller.abort();
    };
    // The request key names the asset, artwork key, size and variant.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [requestKey, enabled, priority]);

  return { status: shown.status, url: shown.url };
}
