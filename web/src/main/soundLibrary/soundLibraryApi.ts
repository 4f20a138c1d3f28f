// Every request the sound modules make under /sound-library/. Each returns the parsed answer;
// failures are the local API client's ApiError and TransportError. Ids that go into a path are
// URL-encoded, so that no value can reach another route. An empty database scope is answered here
// for search, artworks and both similar calls: no database can match, so nothing is sent.
import {
  ensureSidecarEndpoint,
  openSidecarSocket,
  retryOnceOnTransportError,
  sidecarFetch,
  sidecarJson,
  type SidecarRequestOptions,
} from '../../desktopShell';
import { normalizeDatabaseIds, setQueryParam } from '../../design-shell/sound';
import { appendIds, databaseIdsForQuery, soundArtworksPath, soundFacetsPath, soundSearchPath, withQuery } from './soundLibraryParams';
import type {
  ImageGroupPage,
  ImageGroupsAnswer,
  RecordingSimilarAnswer,
  RecordingStatus,
  ScanJobAction,
  SimilarSoundsAnswer,
  SoundArtworksPage,
  SoundArtworksParams,
  SoundAssetAnswer,
  SoundAssetRecord,
  SoundDatabase,
  SoundFacetsAnswer,
  SoundFacetsParams,
  SoundImportsAnswer,
  SoundSearchPage,
  SoundSearchParams,
  UcsJob,
  UcsJobAnswer,
} from './soundLibraryTypes';

export { normalizeDatabaseIds };

/** A value put into a request path, encoded so that it stays one path segment. */
export const pathId = (id: string | number): string => encodeURIComponent(String(id));

const json = (method: string, body: unknown, signal?: AbortSignal): SidecarRequestOptions => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
  ...(signal ? { signal } : {}),
});
const withSignal = (signal?: AbortSignal): SidecarRequestOptions => (signal ? { signal } : {});
const isEmptyScope = (ids: readonly unknown[] | null | undefined): boolean => normalizeDatabaseIds(ids)?.length === 0;

// Databases and sources

export const listSoundDatabases = (): Promise<{ databases: SoundDatabase[] }> => sidecarJson('/sound-library/databases');

export const createSoundDatabase = (name: string): Promise<{ database: { id: number; name: string } }> =>
  sidecarJson('/sound-library/databases', json('POST', { name }));

export const renameSoundDatabase = (databaseId: number, name: string): Promise<unknown> =>
  sidecarJson(`/sound-library/databases/${pathId(databaseId)}`, json('PUT', { name }));

export const deleteSoundDatabase = (databaseId: number): Promise<unknown> =>
  sidecarJson(`/sound-library/databases/${pathId(databaseId)}`, { method: 'DELETE' });

export function fetchSoundSources(databaseId?: number | null): Promise<{ roots: string[] }> {
  const query = new URLSearchParams();
  setQueryParam(query, 'databaseId', databaseId);
  return sidecarJson(withQuery('/sound-library/sources', query));
}

export const fetchSoundImports = (signal?: AbortSignal): Promise<SoundImportsAnswer> => sidecarJson('/sound-library/imports', withSignal(signal));

// Search and browse

export function searchSounds(params: SoundSearchParams, signal?: AbortSignal): Promise<SoundSearchPage> {
  if (isEmptyScope(params.databaseIds)) {
    return Promise.resolve({
      records: [],
      total: 0,
      next_cursor: null,
      expansion: null,
      warning: '',
      smart: params.smart === true,
      refining: false,
      workflow_pending: [],
      query: params.q == null ? '' : String(params.q),
    });
  }
  return sidecarJson(soundSearchPath(params), withSignal(signal));
}

export function fetchSoundArtworks(params: SoundArtworksParams, signal?: AbortSignal): Promise<SoundArtworksPage> {
  if (isEmptyScope(params.databaseIds)) return Promise.resolve({ records: [], next_cursor: null, indexComplete: true, timingMs: 0 });
  return sidecarJson(soundArtworksPath(params), withSignal(signal));
}

export const fetchSoundFacets = (field: string, params: SoundFacetsParams = {}, signal?: AbortSignal): Promise<SoundFacetsAnswer> =>
  sidecarJson(soundFacetsPath(field, params), withSignal(signal));

// UCS classification

export const fetchUcsCatalog = (signal?: AbortSignal): Promise<{ version?: string; categories: unknown[] }> =>
  sidecarJson('/sound-library/ucs/catalog', withSignal(signal));

export const startUcsJob = (body: { databaseIds: number[]; mode: string }): Promise<UcsJobAnswer> => sidecarJson('/sound-library/ucs/jobs', json('POST', body));

export const fetchUcsJob = (jobId: string | number, signal?: AbortSignal): Promise<UcsJobAnswer> =>
  sidecarJson(`/sound-library/ucs/jobs/${pathId(jobId)}`, withSignal(signal));

export const fetchActiveUcsJob = (): Promise<{ job: UcsJob | null }> => sidecarJson('/sound-library/ucs/jobs/active');

export const cancelUcsJob = (jobId: string | number): Promise<UcsJobAnswer> =>
  sidecarJson(`/sound-library/ucs/jobs/${pathId(jobId)}/cancel`, { method: 'POST' });

export const controlUcsJob = (jobId: string | number, action: 'pause' | 'resume'): Promise<UcsJobAnswer> =>
  sidecarJson(`/sound-library/ucs/jobs/${pathId(jobId)}/${pathId(action)}`, { method: 'POST' });

// Images

export const imageGroupsBatchLimit = 250;

export function fetchImageGroup(
  assetId: number,
  params: { cursor?: string | null; pageSize?: number; databaseIds?: readonly unknown[] | null } = {},
  signal?: AbortSignal,
): Promise<ImageGroupPage> {
  const query = new URLSearchParams();
  setQueryParam(query, 'cursor', params.cursor);
  setQueryParam(query, 'pageSize', params.pageSize ?? 100);
  appendIds(query, databaseIdsForQuery(params.databaseIds));
  return sidecarJson(withQuery(`/sound-library/assets/${pathId(assetId)}/image-group`, query), withSignal(signal));
}

export function fetchImageGroups(assetIds: readonly unknown[], signal?: AbortSignal): Promise<ImageGroupsAnswer> {
  // Asset ids follow the rule of database ids: distinct, finite and above 0.
  const ids = (normalizeDatabaseIds(assetIds) ?? []).slice(0, imageGroupsBatchLimit);
  if (ids.length === 0) return Promise.resolve({ ok: true, groups: [], missing: [], pending: [] });
  return sidecarJson('/sound-library/images/groups', json('POST', { assetIds: ids, waitMs: 350 }, signal));
}

// One sound

export const fetchSoundAsset = (assetId: number): Promise<SoundAssetAnswer> => sidecarJson(`/sound-library/assets/${pathId(assetId)}`);

export const renameSoundFile = (assetId: number, name: string): Promise<{ asset?: SoundAssetRecord }> =>
  sidecarJson(`/sound-library/assets/${pathId(assetId)}/file`, json('PATCH', { name }));

export interface SpotSoundsRequest {
  assetIds: number[];
  channels?: number[];
  channelRoles?: string[];
  mono?: boolean;
  reverse?: boolean;
  /** The search query; with it go the ids previewed above the spotted sounds. */
  query?: string | null;
  previewedAboveIds?: number[];
}

export function spotSoundsToReaper(request: SpotSoundsRequest): Promise<{ imported?: unknown }> {
  const body: Record<string, unknown> = {
    assetIds: request.assetIds,
    channels: request.channels ?? [],
    channelRoles: request.channelRoles ?? [],
    mono: request.mono ?? false,
    reverse: request.reverse ?? false,
  };
  if (request.query) {
    body.query = request.query;
    body.previewedAboveIds = request.previewedAboveIds ?? [];
  }
  return sidecarJson('/sound-library/assets/spot-reaper', json('POST', body));
}

export async function findSimilarSounds(
  assetId: number,
  params: { top?: number; libraryId?: number | null; databaseId?: number | null; databaseIds?: readonly unknown[] | null } = {},
  signal?: AbortSignal,
): Promise<SimilarSoundsAnswer> {
  if (isEmptyScope(params.databaseIds)) {
    const seed = await fetchSoundAsset(assetId);
    return { asset: seed.asset, records: [], total: 0 };
  }
  const query = new URLSearchParams();
  setQueryParam(query, 'top', params.top ?? 100);
  setQueryParam(query, 'libraryId', params.libraryId);
  setQueryParam(query, 'databaseId', params.databaseId);
  appendIds(query, normalizeDatabaseIds(params.databaseIds));
  return sidecarJson(withQuery(`/sound-library/assets/${pathId(assetId)}/similar`, query), withSignal(signal));
}

/** The last segment of a path split at forward and backward slashes; the whole path when that is empty. */
export function fileNameOfPath(path: string): string {
  const segments = path.split(/[\\/]/);
  return segments[segments.length - 1] || path;
}

export function findSimilarToRecording(
  request: {
    path: string;
    databaseId?: number | null;
    databaseIds?: readonly unknown[] | null;
    libraryId?: number | null;
    top?: number;
  },
  signal?: AbortSignal,
): Promise<RecordingSimilarAnswer> {
  const databaseIds = normalizeDatabaseIds(request.databaseIds);
  if (databaseIds?.length === 0) {
    return Promise.resolve({ query: { id: 0, path: request.path, name: fileNameOfPath(request.path) }, records: [], total: 0 });
  }
  return sidecarJson(
    '/sound-library/record/similar',
    json('POST', { path: request.path, databaseId: request.databaseId ?? null, databaseIds, libraryId: request.libraryId ?? null, top: request.top ?? 100 }, signal),
  );
}

export const findSimilarToDawSelection = (
  body: { requestId: string; databaseIds: number[] | null; top: number },
  signal?: AbortSignal,
): Promise<{ requestId: string; query: { name: string }; records: SoundAssetRecord[] }> =>
  sidecarJson('/sound-library/similar/daw-selection', json('POST', body, signal));

export const saveMetadataEdits = (assetId: number, payload: { metadata: unknown; saveInWave: boolean; ucs: unknown }): Promise<unknown> =>
  retryOnceOnTransportError(() => sidecarJson(`/sound-library/assets/${pathId(assetId)}/metadata-edits`, json('PUT', payload)));

export const fetchReversePreview = (assetId: number): Promise<{ path: string }> =>
  sidecarJson(`/sound-library/assets/${pathId(assetId)}/reverse-preview`);

// Take recording

export const fetchRecordingStatus = (): Promise<RecordingStatus> => sidecarJson('/sound-library/record/status');

export const startRecording = (maxSeconds = 10): Promise<RecordingStatus> => sidecarJson('/sound-library/record/start', json('POST', { maxSeconds }));

export const stopRecording = (): Promise<{ recording: { path: string; peaks: number[]; duration: number } }> =>
  sidecarJson('/sound-library/record/stop', { method: 'POST' });

export async function fetchRecordingPreview(path: string, signal?: AbortSignal): Promise<Blob> {
  const query = new URLSearchParams();
  setQueryParam(query, 'path', path);
  const response = await sidecarFetch(withQuery('/sound-library/record/preview', query), withSignal(signal));
  return response.blob();
}

export const cancelRecording = (): Promise<unknown> => sidecarJson('/sound-library/record/cancel', { method: 'POST' });

// Scans and background analysis

export const scanSocketPath = '/ws/sound-library/scan';

/** Opens the scan socket once the endpoint is known; every text message is handed on as parsed JSON. */
export async function openScanSocket(onMessage: (message: unknown) => void): Promise<WebSocket> {
  await ensureSidecarEndpoint();
  const socket = openSidecarSocket(scanSocketPath);
  socket.addEventListener('message', (event: MessageEvent) => {
    if (typeof event.data !== 'string') return;
    let message: unknown;
    try {
      message = JSON.parse(event.data);
    } catch {
      return;
    }
    onMessage(message);
  });
  return socket;
}

export const startScan = (body: { roots: string[]; databaseId: number | null; requestId: string }): Promise<{ jobId: number; pipelineEnabled: boolean; terminal: unknown }> =>
  retryOnceOnTransportError(() => sidecarJson('/sound-library/scan/start', json('POST', body)));

export const fetchScanJob = (jobId: string | number): Promise<{ progress: unknown; terminal: unknown; status: string }> =>
  sidecarJson(`/sound-library/scan/jobs/${pathId(jobId)}`);

export const controlScanJob = (jobId: string | number, action: ScanJobAction): Promise<{ terminal: unknown }> =>
  retryOnceOnTransportError(() => sidecarJson(`/sound-library/scan/jobs/${pathId(jobId)}/${pathId(action)}`, { method: 'POST' }));

const backfillQuery = (path: string, jobId?: string | null): string => {
  const query = new URLSearchParams();
  setQueryParam(query, 'job_id', jobId);
  return withQuery(path, query);
};

export const fetchEmbeddingBackfillStatus = (jobId?: string | null): Promise<{ job: { job_id?: string; running?: boolean; stage?: string; failures?: unknown; [field: string]: unknown } | null }> =>
  sidecarJson(backfillQuery('/sound-library/embedding-backfill/status', jobId));

export const controlEmbeddingBackfill = (action: ScanJobAction, jobId?: string | null): Promise<unknown> =>
  sidecarJson(backfillQuery(`/sound-library/embedding-backfill/${pathId(action)}`, jobId), { method: 'POST' });

// Bodies of the render and transfer calls: the transfer requests' own.
export { renderOptionsBody, selectionRenderBody } from '../../design-shell/transfer/transferRequests';

/** The soundLibraryApi namespace, for callers that prefer one import. */
export const soundLibraryApi = {
  listSoundDatabases,
  createSoundDatabase,
  renameSoundDatabase,
  deleteSoundDatabase,
  fetchSoundSources,
  fetchSoundImports,
  searchSounds,
  fetchSoundArtworks,
  fetchSoundFacets,
  fetchUcsCatalog,
  startUcsJob,
  fetchUcsJob,
  fetchActiveUcsJob,
  cancelUcsJob,
  controlUcsJob,
  fetchImageGroup,
  fetchImageGroups,
  fetchSoundAsset,
  renameSoundFile,
  spotSoundsToReaper,
  findSimilarSounds,
  findSimilarToRecording,
  findSimilarToDawSelection,
  saveMetadataEdits,
  fetchReversePreview,
  fetchRecordingStatus,
  startRecording,
  stopRecording,
  fetchRecordingPreview,
  cancelRecording,
  openScanSocket,
  startScan,
  fetchScanJob,
  controlScanJob,
  fetchEmbeddingBackfillStatus,
  controlEmbeddingBackfill,
};
