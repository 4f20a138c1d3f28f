// One distinct image of the gallery: a picture already in memory at once, else the gallery
// picture, with the thumbnail as a stand-in meanwhile; hidden when neither can be had.
import { useEffect, useRef, useState } from 'react';
import { isIntersectingNow } from '../../../design-shell/latestIntersection';
import { gallerySize, thumbnailSize } from './imageKeys';
import { findCachedPreview, isImageAbortError, loadGalleryArtwork, loadSoundImage } from './soundImageCache';
import { inspectorScrollArea } from './inspectorScrollArea';

export interface GalleryCard {
  id: number;
  name: string;
  artworkKey: string | null;
  hasArtwork: boolean | null;
  groupKey: string;
  blob?: Blob;
}

export const cardNearMarginPx = 200;
export const thumbnailFallbackDelayMs = 120;

export interface ArtworkGalleryCardProps {
  card: GalleryCard;
  onFailure: (groupKey: string) => void;
  onOpen: (asset: { id: number; name: string }, groupKey: string) => void;
}

/** True once the element comes within 200 px of the inspector's visible area. */
function useNearInspector(element: HTMLElement | null, immediately: boolean): boolean {
  const [near, setNear] = useState(immediately || typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    if (near || immediately || !element) {
      if (immediately && !near) setNear(true);
      return;
    }
    const root = inspectorScrollArea(element);
    const observer = new IntersectionObserver(
      (entries) => {
        if (isIntersectingNow(entries, element) === true) {
          observer.disconnect();
          setNear(true);
        }
      },
      { root, rootMargin: `${cardNearMarginPx}px 0px ${cardNearMarginPx}px 0px` },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, immediately, near]);
  return near || immediately;
}

export function ArtworkGalleryCard({ card, onFailure, onOpen }: ArtworkGalleryCardProps) {
  const [element, setElement] = useState<HTMLButtonElement | null>(null);
  const started = useNearInspector(element, card.blob !== undefined);
  const [picture, setPicture] = useState<{ blob: Blob; kind: 'gallery' | 'thumbnail' } | null>(null);
  const [url, setUrl] = useState<string | null>(null);
  const failureRef = useRef(onFailure);
  failureRef.current = onFailure;

  useEffect(() => {
    if (!started) return;
    let current = true;
    const galleryRequest = new AbortController();
    const thumbnailRequest = new AbortController();
    let galleryShown = false;
    let galleryFailed = false;
    let thumbnailFailed = false;
    let thumbnailStarted = false;
    let thumbnailTimer: ReturnType<typeof setTimeout> | undefined;

    const reportIfLost = () => {
      if (current && galleryFailed && thumbnailFailed) failureRef.current(card.groupKey);
    };
    const startThumbnail = () => {
      clearTimeout(thumbnailTimer);
      if (thumbnailStarted || galleryShown) return;
      thumbnailStarted = true;
      loadSoundImage(card.id, thumbnailSize, { artworkKey: card.groupKey, priority: 'visible', variant: 'thumbnail', signal: thumbnailRequest.signal }).then(
        (blob) => {
          if (!current || galleryShown) return;
          if (blob) setPicture({ blob, kind: 'thumbnail' });
          else {
            thumbnailFailed = true;
            reportIfLost();
          }
        },
        (error: unknown) => {
          if (!current || isImageAbortError(error)) return;
          thumbnailFailed = true;
          reportIfLost();
        },
      );
    };
    const showGallery = (blob: Blob) => {
      galleryShown = true;
      clearTimeout(thumbnailTimer);
      thumbnailRequest.abort();
      setPicture({ blob, kind: 'gallery' });
    };

    const cached = card.blob ? null : findCachedPreview(card.id, card.groupKey);
    if (cached) setPicture({ blob: cached.blob, kind: cached.variant === 'thumbnail' ? 'thumbnail' : 'gallery' });
    if (cached && cached.variant !== 'thumbnail') return () => void (current = false);

    if (card.blob) {
      showGallery(card.blob);
    } else {
      if (!cached) thumbnailTimer = setTimeout(startThumbnail, thumbnailFallbackDelayMs);
      loadGalleryArtwork(card.groupKey, card.id, { priority: 'near', signal: galleryRequest.signal }).then(
        (blob) => {
          if (!current) return;
          if (blob) showGallery(blob);
          else {
            galleryFailed = true;
            if (cached) return;
            startThumbnail();
            reportIfLost();
          }
        },
        (error: unknown) => {
          if (!current || isImageAbortError(error)) return;
          galleryFailed = true;
          if (cached) return;
          startThumbnail();
          reportIfLost();
        },
      );
    }
    return () => {
      current = false;
      clearTimeout(thumbnailTimer);
      galleryRequest.abort();
      thumbnailRequest.abort();
    };
  }, [started, card.id, card.groupKey, card.blob]);

  // Each shown picture has its own URL, revoked when replaced or when the card goes.
  useEffect(() => {
    if (!picture) return;
    const next = URL.createObjectURL(picture.blob);
    setUrl(next);
    return () => URL.revokeObjectURL(next);
  }, [picture]);

  const shown = picture !== null && url !== null;
  return (
    <button
      ref={setElement}
      type="button"
      className={shown ? 'artwork-gallery-card' : 'artwork-gallery-card pending'}
      title={card.name}
      aria-label={`Show sounds using the image for ${card.name}`}
      disabled={!shown}
      data-picture={picture?.kind ?? 'none'}
      onClick={() => onOpen({ id: card.id, name: card.name }, card.groupKey)}
    >
      {shown ? <img src={url} alt="" draggable={false} width={gallerySize} height={gallerySize} /> : null}
    </button>
  );
}
