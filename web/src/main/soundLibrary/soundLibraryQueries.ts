// The sound library's cached reads and writes on the page's query cache: keys, freshness, polling
// and what each write invalidates.
import {
  queryOptions,
  replaceEqualDeep,
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
  type InfiniteData,
} from '@tanstack/react-query';
import { useEffect, useMemo, useRef } from 'react';
import { defaultWaveformPoints, fetchSoundWaveform, type WaveformPriority } from '../../design-shell/sound';
import {
  cancelRecording,
  deleteSoundDatabase,
  fetchEmbeddingBackfillStatus,
  fetchImageGroup,
  fetchRecordingStatus,
  fetchReversePreview,
  fetchSoundArtworks,
  fetchSoundAsset,
  fetchSoundFacets,
  fetchSoundImports,
  fetchUcsCatalog,
  findSimilarToRecording,
  listSoundDatabases,
  renameSoundDatabase,
  renameSoundFile,
  saveMetadataEdits,
  searchSounds,
  startRecording,
  stopRecording,
} from './soundLibraryApi';
import { soundLibraryKeys } from './soundLibraryKeys';
import { importJobEnded, importPollInterval, mergeImportAnswers, overlayDatabasesWithImports } from './soundImports';
import { cutBackAfterRefinement, isRefining, nextSearchCursor } from './searchRefinement';
import {
  idleRecordingStatus,
  type RecordingStatus,
  type SoundArtworksPage,
  type SoundArtworksParams,
  type SoundFacetsParams,
  type SoundImportsAnswer,
  type SoundSearchPage,
  type SoundSearchParams,
} from './soundLibraryTypes';

export { isFinishedJobStatus, invalidateAfterUcsJob, useCancelUcsJob, useStartUcsJob, useUcsJob } from './ucsJobQueries';
export { soundLibraryKeys, reversePreviewKey } from './soundLibraryKeys';

const seconds = (n: number): number => n * 1000;
export const searchRefiningPollMs = 400;
export const artworksRefiningPollMs = 2000;
export const imageGroupIndexPollMs = 2000;

/** The imports query as every view of it uses it: polled by job state, merged by revision. */
export const soundImportsQueryOptions = () =>
  queryOptions({
    queryKey: soundLibraryKeys.imports,
    queryFn: ({ signal }) => fetchSoundImports(signal),
    refetchInterval: (query) => importPollInterval(query.state.data),
    structuralSharing: (previous: unknown, next: unknown) => mergeImportAnswers(previous as SoundImportsAnswer | undefined, next as SoundImportsAnswer),
  });

/** The lists an import changes: the databases with their counts, their sources, searches and facets. */
const importedListKeys = [soundLibraryKeys.databases, soundLibraryKeys.sources, soundLibraryKeys.searchAll, soundLibraryKeys.facetsAll];
/** Imports answers whose ended jobs have been acted on, so that many views of one answer refresh once. */
const answersActedOn = new WeakSet<object>();

/**
 * Refreshes the imported lists when an import job ends, in whatever view follows the imports (the
 * sidebar's database counts too, while the sound library was never opened).
 */
function useRefreshWhenImportEnds(imports: SoundImportsAnswer | undefined) {
  const client = useQueryClient();
  const previous = useRef(imports);
  useEffect(() => {
    const before = previous.current;
    previous.current = imports;
    // The first answer a view sees tells what ended before it looked, not since.
    if (!imports || !before || before === imports || answersActedOn.has(imports) || !importJobEnded(before, imports)) return;
    answersActedOn.add(imports);
    for (const queryKey of importedListKeys) void client.invalidateQueries({ queryKey });
  }, [imports, client]);
}

/** The databases, with the state of their live imports laid over them. */
export function useSoundDatabases() {
  const databasesQuery = useQuery({ queryKey: soundLibraryKeys.databases, queryFn: listSoundDatabases });
  const importsQuery = useQuery(soundImportsQueryOptions());
  useRefreshWhenImportEnds(importsQuery.data);
  const databases = useMemo(
    () => overlayDatabasesWithImports(databasesQuery.data?.databases, importsQuery.data),
    [databasesQuery.data, importsQuery.data],
  );
  return { databases, imports: importsQuery.data, databasesQuery, importsQuery };
}

export function useEmbeddingBackfillStatus(jobId?: string | null) {
  return useQuery({
    queryKey: soundLibraryKeys.embeddingBackfill(jobId),
    queryFn: () => fetchEmbeddingBackfillStatus(jobId),
    refetchInterval: (query) => (query.state.data?.job?.running === true ? 500 : 1500),
  });
}

export function useSoundSearch(params: SoundSearchParams, enabled = true, pollRefining = true) {
  return useInfiniteQuery({
    queryKey: soundLibraryKeys.search(params),
    queryFn: ({ pageParam, signal }) => searchSounds({ ...params, cursor: pageParam }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (_last: SoundSearchPage, pages: SoundSearchPage[]) => nextSearchCursor(pages),
    enabled,
    staleTime: seconds(120),
    gcTime: seconds(600),
    refetchInterval: (query) => (pollRefining && isRefining(query.state.data) ? searchRefiningPollMs : false),
    structuralSharing: (previous: unknown, next: unknown) => {
      const old = previous as InfiniteData<SoundSearchPage, string | null> | undefined;
      return replaceEqualDeep(old, cutBackAfterRefinement(old, next as InfiniteData<SoundSearchPage, string | null>));
    },
  });
}

export function useSoundArtworks(params: SoundArtworksParams, enabled = true) {
  return useInfiniteQuery({
    queryKey: soundLibraryKeys.artworks(params),
    queryFn: ({ pageParam, signal }) => fetchSoundArtworks({ ...params, cursor: pageParam }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (last: SoundArtworksPage) => last.next_cursor ?? undefined,
    enabled,
    staleTime: seconds(600),
    gcTime: seconds(1800),
    refetchInterval: (query) => (isRefining(query.state.data) ? artworksRefiningPollMs : false),
  });
}

export function useSoundFacets(field: string | null | undefined, params: SoundFacetsParams) {
  return useQuery({
    queryKey: soundLibraryKeys.facets(field, params),
    queryFn: ({ signal }) => fetchSoundFacets(field as string, params, signal),
    enabled: Boolean(field),
    staleTime: seconds(120),
  });
}

export function useUcsCatalog(enabled = true) {
  return useQuery({ queryKey: soundLibraryKeys.ucsCatalog, queryFn: ({ signal }) => fetchUcsCatalog(signal), enabled, staleTime: seconds(24 * 3600) });
}

export function useImageGroup(assetId: number | null | undefined, databaseIds: number[] | null) {
  return useInfiniteQuery({
    queryKey: soundLibraryKeys.imageGroup(assetId, databaseIds),
    queryFn: ({ pageParam, signal }) => fetchImageGroup(assetId as number, { cursor: pageParam, pageSize: 100, databaseIds }, signal),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? undefined,
    enabled: assetId != null && (databaseIds === null || databaseIds.length > 0),
    staleTime: seconds(600),
    gcTime: seconds(1800),
    refetchInterval: (query) => (query.state.data?.pages[0]?.indexComplete === false ? imageGroupIndexPollMs : false),
  });
}

export function useSoundAsset(assetId: number | null | undefined) {
  return useQuery({ queryKey: soundLibraryKeys.asset(assetId), queryFn: () => fetchSoundAsset(assetId as number), enabled: assetId != null });
}

export const waveformQueryOptions = (assetId: number | null | undefined, maxPoints: number = defaultWaveformPoints, priority: WaveformPriority = 'foreground') =>
  queryOptions({
    queryKey: soundLibraryKeys.waveform(assetId, maxPoints, priority),
    queryFn: ({ signal }) => fetchSoundWaveform(assetId as number, maxPoints, signal, priority),
    staleTime: seconds(600),
    gcTime: seconds(1800),
    meta: { suppressGlobalError: priority === 'background' },
  });

export function useSoundWaveform(assetId: number | null | undefined, maxPoints: number = defaultWaveformPoints, enabled = true) {
  return useQuery({ ...waveformQueryOptions(assetId, maxPoints, 'foreground'), enabled: assetId != null && enabled });
}

export function useReversePreview(assetId: number | null | undefined, enabled = false) {
  return useQuery({
    queryKey: soundLibraryKeys.reversePreview(assetId),
    queryFn: () => fetchReversePreview(assetId as number),
    enabled: enabled && assetId != null,
    staleTime: seconds(600),
  });
}

export function useRecordingStatus(enabled = true) {
  return useQuery({
    queryKey: soundLibraryKeys.recording,
    queryFn: fetchRecordingStatus,
    enabled,
    refetchInterval: (query) => (!enabled ? false : query.state.data?.active ? 150 : 1500),
  });
}

export const useRecordSimilar = () => useMutation({ mutationFn: (request: Parameters<typeof findSimilarToRecording>[0]) => findSimilarToRecording(request) });

export function useStartRecording() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (maxSeconds?: number) => startRecording(maxSeconds),
    onSuccess: (status: RecordingStatus) => client.setQueryData(soundLibraryKeys.recording, status),
  });
}

function useEndRecording(end: () => Promise<unknown>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: end,
    onSuccess: () => client.setQueryData<RecordingStatus>(soundLibraryKeys.recording, { ...idleRecordingStatus, peaks: [] }),
  });
}
export const useStopRecording = () => useEndRecording(stopRecording);
export const useCancelRecording = () => useEndRecording(cancelRecording);

async function invalidateAll(client: ReturnType<typeof useQueryClient>, keys: ReadonlyArray<readonly unknown[]>): Promise<void> {
  await Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey })));
}

const databaseListKeys = [soundLibraryKeys.databases, soundLibraryKeys.sources, soundLibraryKeys.searchAll];

export function useRenameSoundDatabase() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ databaseId, name }: { databaseId: number; name: string }) => renameSoundDatabase(databaseId, name),
    onSuccess: () => invalidateAll(client, databaseListKeys),
    // The sidebar words the failure itself.
    meta: { ownErrorHandler: true },
  });
}

export function useDeleteSoundDatabase() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (databaseId: number) => deleteSoundDatabase(databaseId),
    onSuccess: () => invalidateAll(client, databaseListKeys),
    // The sidebar words the failure itself.
    meta: { ownErrorHandler: true },
  });
}

export function useSaveMetadataEdits() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ assetId, payload }: { assetId: number; payload: Parameters<typeof saveMetadataEdits>[1] }) => saveMetadataEdits(assetId, payload),
    onSuccess: (_answer, { assetId }) => invalidateAll(client, [soundLibraryKeys.asset(assetId), soundLibraryKeys.searchAll]),
    // The inspector's Save reports its own failure.
    meta: { ownErrorHandler: true },
  });
}

export function useRenameSoundFile() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ assetId, name }: { assetId: number; name: string }) => renameSoundFile(assetId, name),
    onSuccess: (_answer, { assetId }) => invalidateAll(client, [soundLibraryKeys.asset(assetId), soundLibraryKeys.searchAll, soundLibraryKeys.sidebarAssets]),
    // The rename action reports its own failure.
    meta: { ownErrorHandler: true },
  });
}

/** The soundLibraryQueries namespace, for callers that prefer one import. */
export const soundLibraryQueries = {
  useSoundDatabases,
  useEmbeddingBackfillStatus,
  useSoundSearch,
  useSoundArtworks,
  useSoundFacets,
  useUcsCatalog,
  useImageGroup,
  useSoundAsset,
  waveformQueryOptions,
  useSoundWaveform,
  useReversePreview,
  useRecordingStatus,
  useRecordSimilar,
  useStartRecording,
  useStopRecording,
  useCancelRecording,
  useRenameSoundDatabase,
  useDeleteSoundDatabase,
  useSaveMetadataEdits,
  useRenameSoundFile,
  soundImportsQueryOptions,
};
