// The sidecar calls behind the artwork cache: one image, and thumbnails in batches.
import { ApiError, sidecarFetch, sidecarJson } from '../../../desktopShell';

export interface ImageBatchRequest {
  assetIds: number[];
  waitMs: number;
  variant: string;
}

export interface ImageBatchResponse {
  enabled: boolean;
  images: Array<{ assetId: number; data: string; mediaType?: string; sourceVersion?: string }>;
  missing: number[];
}

export interface FetchedImage {
  blob: Blob;
  /** The ETag without quotes, else empty. */
  sourceVersion: string;
}

/** The image at a sidecar path; null when the sidecar has none (404). */
export async function fetchSoundImage(path: string, signal?: AbortSignal): Promise<FetchedImage | null> {
  try {
    const response = await sidecarFetch(path, signal ? { signal } : {});
    const blob = await response.blob();
    return { blob, sourceVersion: (response.headers.get('ETag') ?? '').replace(/"/g, '') };
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  }
}

export const fetchImageBatch = (body: ImageBatchRequest, signal?: AbortSignal): Promise<ImageBatchResponse> =>
  sidecarJson('/sound-library/images/batch', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    ...(signal ? { signal } : {}),
  });

/** The bytes of base64 text as a Blob of the type; null when the text is not base64. */
export function blobFromBase64(data: unknown, mediaType: string): Blob | null {
  if (typeof data !== 'string' || data.length === 0) return null;
  try {
    const text = atob(data);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
    return new Blob([bytes], { type: mediaType });
  } catch {
    return null;
  }
}
