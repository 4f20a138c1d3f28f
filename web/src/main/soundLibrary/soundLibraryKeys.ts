// The query keys of the sound library; every one begins with "sound-library".
import type { WaveformPriority } from '../../design-shell/sound';

export const soundLibraryKeys = {
  all: ['sound-library'] as const,
  databases: ['sound-library', 'databases'] as const,
  imports: ['sound-library', 'imports'] as const,
  sources: ['sound-library', 'sources'] as const,
  searchAll: ['sound-library', 'search'] as const,
  search: (params: unknown) => ['sound-library', 'search', params] as const,
  artworks: (params: unknown) => ['sound-library', 'artworks', params] as const,
  facetsAll: ['sound-library', 'facets'] as const,
  facets: (field: string | null | undefined, params: unknown) => ['sound-library', 'facets', field, params] as const,
  embeddingBackfill: (jobId: string | null | undefined) => ['sound-library', 'embedding-backfill', jobId ?? null] as const,
  ucsCatalog: ['sound-library', 'ucs', 'catalog'] as const,
  ucsJob: (jobId: string | number) => ['sound-library', 'ucs', 'job', String(jobId)] as const,
  ucsReviewSummary: ['sound-library', 'ucs', 'review-summary'] as const,
  imageGroup: (assetId: number | null | undefined, databaseIds: unknown) => ['sound-library', 'image-group', assetId, databaseIds] as const,
  assetAll: ['sound-library', 'asset'] as const,
  asset: (assetId: number | null | undefined) => ['sound-library', 'asset', assetId] as const,
  waveform: (assetId: number | null | undefined, maxPoints: number, priority: WaveformPriority) =>
    ['sound-library', 'waveform', 'v3', priority, assetId, maxPoints] as const,
  reversePreview: (assetId: number | null | undefined) => ['sound-library', 'reverse-preview', assetId] as const,
  recording: ['sound-library', 'recording'] as const,
  /** The sidebar's assets summary, which names sounds too. */
  sidebarAssets: ['assets'] as const,
};

export const reversePreviewKey = soundLibraryKeys.reversePreview;
