// How an artwork request is named: its variant, rendition, priority and cache keys.

export type ImageVariant = 'thumbnail' | 'preview' | 'full' | 'gallery';
export type ImagePriority = 'selected' | 'visible' | 'near' | 'idle';

/** Lower is more urgent. */
export const imagePriority: Readonly<Record<ImagePriority, number>> = { selected: 0, visible: 1, near: 2, idle: 3 };

export const thumbnailSize = 68;
export const previewSize = 480;
export const fullSize = 960;
export const gallerySize = 384;
export const galleryVariantName = 'gallery-v1';
const minSize = 32;
const maxSize = 1600;
const largestThumbnailRequest = 96;
const defaultPixelRatio = 1.5;

/** The thumbnail rendition for a device pixel ratio (1.5 when the platform gives none). */
export function imageRenditionForDpr(ratio: number | null | undefined): string {
  const dpr = typeof ratio === 'number' && Number.isFinite(ratio) && ratio > 0 ? ratio : defaultPixelRatio;
  if (dpr <= 1.25) return 'list-v3-1x';
  if (dpr <= 1.75) return 'list-v3-1_5x';
  return 'list-v3-2x';
}

export const normalizeAssetId = (assetId: number): number => (Number.isFinite(assetId) ? Math.max(1, Math.trunc(assetId)) : 1);
export const normalizeImageSize = (size: number): number => (Number.isFinite(size) ? Math.min(maxSize, Math.max(minSize, Math.round(size))) : thumbnailSize);

/** The variant asked for, else thumbnail for small sizes and full for larger ones. */
export const variantForSize = (size: number, variant?: ImageVariant): ImageVariant => variant ?? (size <= largestThumbnailRequest ? 'thumbnail' : 'full');

/** "artwork:" + key or "asset:" + id, then the variant and the rendition (thumbnails) or size. */
export function imageCacheKey(request: { assetId: number; artworkKey?: string | null; variant: ImageVariant; size: number; rendition?: string | null }): string {
  const owner = request.artworkKey ? `artwork:${request.artworkKey}` : `asset:${request.assetId}`;
  const detail = request.variant === 'thumbnail' ? (request.rendition ?? '') : String(request.size);
  return `${owner}:${request.variant}:${detail}`;
}

/** The key under which preview and gallery pictures with an artwork key persist; null otherwise. */
export function persistentArtworkKey(artworkKey: string | null | undefined, variant: ImageVariant, size: number): string | null {
  if (!artworkKey || (variant !== 'preview' && variant !== 'gallery')) return null;
  return `${artworkKey}:${variant}:${size}`;
}

/** The sidecar path of one image. */
export function soundImagePath(assetId: number, variant: ImageVariant, size: number, rendition: string | null): string {
  const base = `/sound-library/assets/${encodeURIComponent(String(assetId))}/image`;
  if (variant === 'thumbnail') return `${base}?variant=${encodeURIComponent(rendition ?? imageRenditionForDpr(undefined))}`;
  if (variant === 'gallery') return `${base}?variant=${galleryVariantName}`;
  return `${base}?size=${size}`;
}
