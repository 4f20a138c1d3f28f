import { beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarFetch, sidecarJson, TransportError } from '../../desktopShell';
import {
  cancelUcsJob,
  controlScanJob,
  fetchImageGroup,
  fetchImageGroups,
  fetchRecordingPreview,
  fetchSoundArtworks,
  fetchSoundAsset,
  fetchSoundFacets,
  fetchUcsJob,
  findSimilarSounds,
  findSimilarToRecording,
  renameSoundDatabase,
  saveMetadataEdits,
  searchSounds,
  selectionRenderBody,
  spotSoundsToReaper,
  startScan,
} from './soundLibraryApi';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
}));
const request = vi.mocked(sidecarJson);
const fetchRaw = vi.mocked(sidecarFetch);
const sentPaths = () => request.mock.calls.map(([path]) => path);

beforeEach(() => {
  request.mockReset().mockResolvedValue({ answered: true });
  fetchRaw.mockReset();
});

describe('search parameters', () => {
  it.each<[string, Parameters<typeof searchSounds>[0], string]>([
    ['defaults: only the page size', {}, 'pageSize=100'],
    [
      'every parameter, in its fixed order',
      {
        sortDir: 'desc',
        sortBy: 'duration',
        filters: { ucsCategory: { values: ['DOORS'] } },
        shuffleSeed: 9,
        folderPrefix: '/lib/a b',
        databaseIds: [2, '1'],
        databaseId: 4,
        libraryId: 5,
        playlistId: 6,
        pageSize: 50,
        cursor: 'c1',
        semantic: true,
        smart: true,
        q: 'door slam',
      },
      'q=door+slam&smart=true&semantic=true&cursor=c1&pageSize=50&playlistId=6&libraryId=5&databaseId=4&databaseIds=2&databaseIds=1&folderPrefix=%2Flib%2Fa+b&shuffleSeed=9&filters=%7B%22ucsCategory%22%3A%7B%22values%22%3A%5B%22DOORS%22%5D%7D%7D&sortBy=duration&sortDir=desc',
    ],
    ['an empty q and a filter object without keys are left out; flags that are false too', { q: '', filters: {}, smart: false }, 'pageSize=100'],
    ['sortDir goes only with sortBy', { sortDir: 'desc' }, 'pageSize=100'],
    ['sortBy without sortDir sorts ascending', { sortBy: 'name' }, 'pageSize=100&sortBy=name&sortDir=asc'],
    ['a scope of text 3, number 3, -1, a text that is no number and 0 is the single id 3', { databaseIds: ['3', 3, -1, 'abc', 0] }, 'pageSize=100&databaseIds=3'],
  ])('%s', async (_name, params, query) => {
    await searchSounds(params);
    expect(sentPaths()).toEqual([`/sound-library/search?${query}`]);
  });

  it('artworks take the search parameters without ordering, 24 to a page', async () => {
    await fetchSoundArtworks({ q: 'rain', shuffleSeed: 3, sortBy: 'name', databaseIds: null } as Parameters<typeof fetchSoundArtworks>[0]);
    expect(sentPaths()).toEqual(['/sound-library/artworks?q=rain&pageSize=24']);
  });
});

describe('database scope', () => {
  it.each<[string, () => Promise<unknown>, unknown]>([
    [
      'search',
      () => searchSounds({ q: 'wind', smart: true, databaseIds: [] }),
      { records: [], total: 0, next_cursor: null, expansion: null, warning: '', smart: true, refining: false, workflow_pending: [], query: 'wind' },
    ],
    [
      'search without smart or q',
      () => searchSounds({ databaseIds: [0, -2] }),
      { records: [], total: 0, next_cursor: null, expansion: null, warning: '', smart: false, refining: false, workflow_pending: [], query: '' },
    ],
    ['artworks', () => fetchSoundArtworks({ databaseIds: [] }), { records: [], next_cursor: null, indexComplete: true, timingMs: 0 }],
    [
      'similar to a recording, named after the last path segment',
      () => findSimilarToRecording({ path: 'C:\\takes/take 1.wav', databaseIds: [] }),
      { query: { id: 0, path: 'C:\\takes/take 1.wav', name: 'take 1.wav' }, records: [], total: 0 },
    ],
    [
      'similar to a recording whose path ends in a slash',
      () => findSimilarToRecording({ path: '/takes/', databaseIds: ['x'] }),
      { query: { id: 0, path: '/takes/', name: '/takes/' }, records: [], total: 0 },
    ],
    ['image groups without a valid id', () => fetchImageGroups([0, 'a', -3]), { ok: true, groups: [], missing: [], pending: [] }],
  ])('an empty scope answers %s locally', async (_name, call, answer) => {
    await expect(call()).resolves.toEqual(answer);
    expect(request).not.toHaveBeenCalled();
  });

  it('similar sounds in an empty scope fetch only the seed', async () => {
    request.mockResolvedValue({ asset: { id: 8, name: 'seed' } });
    await expect(findSimilarSounds(8, { databaseIds: [] })).resolves.toEqual({ asset: { id: 8, name: 'seed' }, records: [], total: 0 });
    expect(sentPaths()).toEqual(['/sound-library/assets/8']);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ['facets of an empty scope ask for database 0', () => fetchSoundFacets('ucsCatid', { databaseIds: [], limit: 1000 }), '/sound-library/facets?field=ucsCatid&databaseIds=0&limit=1000'],
    ['facets of all databases send no scope', () => fetchSoundFacets('ucsCategory', { databaseIds: null }), '/sound-library/facets?field=ucsCategory'],
    ['an image group of an empty scope asks for database 0', () => fetchImageGroup(3, { databaseIds: [] }), '/sound-library/assets/3/image-group?pageSize=100&databaseIds=0'],
    ['similar sounds send the scope', () => findSimilarSounds(3, { databaseIds: [2, 2, 5] }), '/sound-library/assets/3/similar?top=100&databaseIds=2&databaseIds=5'],
    ['search of all databases sends no scope', () => searchSounds({ databaseIds: null }), '/sound-library/search?pageSize=100'],
  ])('%s', async (_name, call, path) => {
    await call();
    expect(sentPaths()).toEqual([path]);
  });

  it('sends the first 250 of 300 distinct image-group ids', async () => {
    const ids = Array.from({ length: 300 }, (_, i) => i + 1);
    await fetchImageGroups([...ids, 1, 2]);
    const body = JSON.parse(String(request.mock.calls[0]?.[1]?.body)) as { assetIds: number[]; waitMs: number };
    expect([body.assetIds.length, body.assetIds[249], body.waitMs]).toEqual([250, 250, 350]);
  });

  it('sends a recording scope of all databases as null', async () => {
    await findSimilarToRecording({ path: '/t.wav' });
    expect(JSON.parse(String(request.mock.calls[0]?.[1]?.body))).toEqual({ path: '/t.wav', databaseId: null, databaseIds: null, libraryId: null, top: 100 });
  });
});

describe('paths and bodies', () => {
  it.each<[string, () => Promise<unknown>, string]>([
    ['a UCS job id', () => fetchUcsJob('job/1?x'), '/sound-library/ucs/jobs/job%2F1%3Fx'],
    ['a UCS job cancel', () => cancelUcsJob('a b'), '/sound-library/ucs/jobs/a%20b/cancel'],
    ['an asset id', () => fetchSoundAsset('1/../../settings' as unknown as number), '/sound-library/assets/1%2F..%2F..%2Fsettings'],
    ['a database id', () => renameSoundDatabase('2?x=1' as unknown as number, 'New'), '/sound-library/databases/2%3Fx%3D1'],
  ])('encodes %s', async (_name, call, path) => {
    await call();
    expect(sentPaths()).toEqual([path]);
  });

  it('reads the recording preview as bytes', async () => {
    fetchRaw.mockResolvedValue(new Response(new Uint8Array([1, 2, 3])));
    const blob = await fetchRecordingPreview('/tmp/take #1.wav');
    expect(fetchRaw.mock.calls[0]?.[0]).toBe('/sound-library/record/preview?path=%2Ftmp%2Ftake+%231.wav');
    expect(blob.size).toBe(3);
  });

  it('spots with defaults, and the learning fields only with a query', async () => {
    await spotSoundsToReaper({ assetIds: [1] });
    await spotSoundsToReaper({ assetIds: [1], query: 'door' });
    expect(request.mock.calls.map(([, options]) => JSON.parse(String(options?.body)))).toEqual([
      { assetIds: [1], channels: [], channelRoles: [], mono: false, reverse: false },
      { assetIds: [1], channels: [], channelRoles: [], mono: false, reverse: false, query: 'door', previewedAboveIds: [] },
    ]);
    expect(selectionRenderBody({ startSeconds: 1, endSeconds: 2, mono: true })).toEqual({ startSeconds: 1, endSeconds: 2, channels: [], channelRoles: [], mono: true, reverse: false });
    expect(selectionRenderBody({ projectPath: '/p.rpp', startSeconds: 0, endSeconds: 1 })).toMatchObject({ path: '/p.rpp' });
  });

  it.each<[string, () => Promise<unknown>]>([
    ['saveMetadataEdits', () => saveMetadataEdits(1, { metadata: {}, saveInWave: false, ucs: {} })],
    ['startScan', () => startScan({ roots: ['/a'], databaseId: 1, requestId: 'r' })],
    ['controlScanJob', () => controlScanJob(4, 'pause')],
  ])('%s is sent once more after a transport failure, with the same body', async (_name, call) => {
    request.mockRejectedValueOnce(new TransportError('POST', '/x', 'id', 1, new Error('down'))).mockResolvedValueOnce({ ok: true });
    await expect(call()).resolves.toEqual({ ok: true });
    expect(request.mock.calls[1]).toEqual(request.mock.calls[0]);
  });

  it('does not repeat other calls after a transport failure', async () => {
    const failure = new TransportError('GET', '/x', 'id', 1, new Error('down'));
    request.mockRejectedValueOnce(failure);
    await expect(fetchSoundAsset(1)).rejects.toBe(failure);
    expect(request).toHaveBeenCalledTimes(1);
  });
});
