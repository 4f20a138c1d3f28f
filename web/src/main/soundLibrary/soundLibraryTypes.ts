// The shapes of the sidecar's /sound-library/ answers, as far as the pages read them.

export interface SoundChannelLayoutEntry {
  index: number;
  label: string;
  role: string;
}

/** One indexed sound. */
export interface SoundAssetRecord {
  id: number;
  name: string;
  /** Absolute path of the file on disk. */
  path: string;
  duration: number;
  database_id: number;
  channels: number;
  sample_rate: number;
  extension: string;
  size: number;
  has_artwork: boolean;
  artwork_key?: string | null;
  metadata?: { audio_layout?: { channels?: SoundChannelLayoutEntry[] }; [field: string]: unknown } | null;
  [field: string]: unknown;
}

export interface SoundDatabase {
  id: number;
  name: string;
  asset_count: number;
  /** "available", "pipeline_queued", an import-job status, or "ucs_…" while a UCS job owns it. */
  import_state: string;
  available_for_use: boolean;
  active_import_job_ids: number[];
  [field: string]: unknown;
}

/** The column filters of a search: by column id, a value list, "empty", or a bound. */
export type SoundFilters = Record<string, unknown>;

/** What a search narrows to; `databaseIds` is the sound-database scope (null or absent: all). */
export interface SoundScopeParams {
  libraryId?: number | null;
  databaseId?: number | null;
  databaseIds?: readonly unknown[] | null;
  folderPrefix?: string | null;
  filters?: SoundFilters | null;
}

export interface SoundSearchParams extends SoundScopeParams {
  q?: string | null;
  smart?: boolean;
  semantic?: boolean;
  cursor?: string | null;
  pageSize?: number;
  playlistId?: number | null;
  shuffleSeed?: number | string | null;
  sortBy?: string | null;
  sortDir?: 'asc' | 'desc';
}

export type SoundArtworksParams = Omit<SoundSearchParams, 'shuffleSeed' | 'sortBy' | 'sortDir'>;

export interface SoundSearchPage {
  records: SoundAssetRecord[];
  total: number;
  next_cursor: string | null;
  expansion: unknown;
  warning: string;
  /** false: smart search was not available for this query. */
  smart: boolean;
  /** true while the ranking is provisional. */
  refining: boolean;
  workflow_pending: string[];
  query: string;
}

export interface SoundArtworksPage {
  records: SoundAssetRecord[];
  next_cursor: string | null;
  indexComplete: boolean;
  timingMs: number;
  refining?: boolean;
}

export interface SoundFacetsParams extends SoundScopeParams {
  limit?: number | null;
}

export interface SoundFacetsAnswer {
  values: Array<{ value: string; count: number }>;
  [field: string]: unknown;
}

export interface UcsJob {
  /** Kept as text on the page. */
  id: string | number;
  status: string;
  total?: number;
  processed?: number;
  classified?: number;
  skipped?: number;
  failed?: number;
  message?: string;
  errors?: Array<{ asset_id: number; name: string; message: string }>;
  database_names?: string[];
  database_ids?: number[];
  [field: string]: unknown;
}

export interface UcsJobAnswer {
  job: UcsJob;
}

export interface ImageGroupPage {
  groupKey: string | null;
  records: SoundAssetRecord[];
  /** Sounds in the group within the scope. */
  total?: number;
  next_cursor: string | null;
  indexComplete: boolean;
}

export interface ImageGroupsAnswer {
  ok: boolean;
  groups: Array<{ assetId: number; groupKey: string }>;
  missing: number[];
  pending: number[];
}

export interface SoundAssetAnswer {
  asset: SoundAssetRecord;
  metadataEdits?: { metadata?: Record<string, unknown>; ucs?: Record<string, unknown>; save_in_wave?: boolean };
}

export interface SimilarSoundsAnswer {
  asset: SoundAssetRecord;
  records: SoundAssetRecord[];
  total: number;
}

export interface RecordingSimilarAnswer {
  query: { id: number; path: string; name: string };
  records: SoundAssetRecord[];
  total: number;
}

export interface RecordingStatus {
  active: boolean;
  duration: number;
  level: number;
  maxReached: boolean;
  startedAt: number;
  peaks: number[];
}

export const idleRecordingStatus: Readonly<RecordingStatus> = Object.freeze({
  active: false,
  duration: 0,
  level: 0,
  maxReached: false,
  startedAt: 0,
  peaks: [],
});

export interface ImportJob {
  jobId: number;
  status: string;
  revision: number;
  databaseId: number;
  [field: string]: unknown;
}

export interface SoundImportsAnswer {
  enabled: boolean;
  revision: number;
  jobs: ImportJob[];
}

export type ScanJobAction = 'pause' | 'resume' | 'cancel';
