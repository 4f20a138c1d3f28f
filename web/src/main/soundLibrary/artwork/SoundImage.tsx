// A sound's artwork in its three places: the list thumbnail, the button beside the waveform and
// the inspector's cover with its full-size lightbox.
import { useEffect, useRef, useState } from 'react';
import { useModalDialog } from '../../../design-shell/modalDialogs';
import { useNearViewport } from '../../../design-shell/useNearViewport';
import { fullSize, previewSize, thumbnailSize } from './imageKeys';
import { imageInitials } from './imageInitials';
import { useArtworkAvailability } from './useArtworkAvailability';
import { useSoundImageUrl, type SoundImageStatus } from './useSoundImageUrl';
import './SoundImage.css';

export interface SoundImageProps {
  alt: string;
  assetId: number | string;
  artworkKey?: string | null;
  hasArtwork?: boolean | null;
  onActivate?: () => void;
  variant: 'thumbnail' | 'waveform' | 'inspector';
}

const numericId = (id: number | string): number => {
  const value = typeof id === 'number' ? id : Number(id);
  return Number.isFinite(value) ? value : 0;
};

export function SoundImage({ alt, assetId, artworkKey, hasArtwork, onActivate, variant }: SoundImageProps) {
  const id = numericId(assetId);
  const known = useArtworkAvailability(id);
  const presence = hasArtwork ?? known;
  const boxRef = useRef<HTMLSpanElement | null>(null);
  const thumbnail = variant === 'thumbnail';
  // A thumbnail that will never be asked for is not watched.
  const near = useNearViewport(presence === false ? null : boxRef, !thumbnail);
  const { status, url } = useSoundImageUrl(
    id,
    artworkKey,
    thumbnail ? thumbnailSize : previewSize,
    near && presence !== false,
    thumbnail ? 'visible' : 'selected',
    thumbnail ? 'thumbnail' : 'preview',
    // A thumbnail already in memory paints with its row, before the row is known to be near.
    thumbnail && presence !== false,
  );

  if (variant === 'thumbnail') {
    // The box itself draws the placeholder and the shimmer from its state (see the style sheet):
    // a row mounting during a scroll lays out no element inside it until a picture is there.
    return (
      <span ref={boxRef} className="sound-image-thumb" data-image-state={status} aria-hidden="true" title={status === 'error' ? 'Image unavailable' : undefined}>
        {status === 'ready' && url ? <img src={url} alt="" draggable={false} /> : null}
      </span>
    );
  }
  if (variant === 'waveform') {
    if (status !== 'ready' || !url) return id > 0 && presence !== false ? <span className="sound-image-waveform-pending" /> : null;
    return (
      <button type="button" className="sound-image-waveform" aria-label={`Show sounds using the image for ${alt}`} title="Show sounds using this image" onClick={onActivate}>
        <img src={url} alt="" draggable={false} />
      </button>
    );
  }
  return <InspectorArtwork alt={alt} id={id} artworkKey={artworkKey} status={status} url={url} />;
}

const captions: Partial<Record<SoundImageStatus, string>> = { loading: 'LOADING', delayed: 'IMAGE QUEUED' };

function InspectorArtwork({ alt, id, artworkKey, status, url }: { alt: string; id: number; artworkKey?: string | null; status: SoundImageStatus; url: string | null }) {
  const [open, setOpen] = useState(false);
  const ready = status === 'ready' && url !== null;
  useEffect(() => {
    if (!ready) setOpen(false);
  }, [ready]);
  return (
    <div className="sound-image-inspector" data-image-state={status}>
      {ready ? (
        <button type="button" className="sound-image-inspector-button" aria-label={`View image for ${alt}`} title="View image" onClick={() => setOpen(true)}>
          <img src={url} alt="" draggable={false} />
          <span className="sound-image-inspector-badge" aria-hidden="true">
            ↗
          </span>
        </button>
      ) : (
        <div className="sound-image-inspector-fallback">
          <span className="sound-image-initials">{imageInitials(alt)}</span>
          <span className="sound-image-caption">{captions[status] ?? 'NO IMAGE'}</span>
        </div>
      )}
      {open && ready ? <SoundImageLightbox alt={alt} id={id} artworkKey={artworkKey} previewUrl={url} onClose={() => setOpen(false)} /> : null}
    </div>
  );
}

function SoundImageLightbox({ alt, id, artworkKey, previewUrl, onClose }: { alt: string; id: number; artworkKey?: string | null; previewUrl: string; onClose: () => void }) {
  const full = useSoundImageUrl(id, artworkKey, fullSize, true, 'selected', 'full');
  const closeRef = useRef<HTMLButtonElement | null>(null);
  const dialog = useRef<HTMLDivElement | null>(null);
  useEffect(() => closeRef.current?.focus(), []);
  // Escape closes the lightbox alone; the sound library's commands stay still behind it.
  useModalDialog(onClose, dialog);
  return (
    <div
      ref={dialog}
      className="sound-image-lightbox"
      role="dialog"
      aria-modal="true"
      aria-label={`Image preview for ${alt}`}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <img src={full.status === 'ready' && full.url ? full.url : previewUrl} alt={alt} data-image-size={full.status === 'ready' ? 'full' : 'preview'} />
      <button ref={closeRef} type="button" className="sound-image-lightbox-close" aria-label="Close image preview" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
