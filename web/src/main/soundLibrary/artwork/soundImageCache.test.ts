// @vitest-environment node
// Node's own Blob survives the fake indexed database's structured clone; jsdom's does not.
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FetchedImage, ImageBatchRequest, ImageBatchResponse } from './imageApi';
import { imageCacheKey, imageRenditionForDpr } from './imageKeys';
import { createSoundImageCache, type SoundImageCacheDeps } from './soundImageCache';
import { SoundImageDatabase, soundImageDatabaseName, type StoredImage } from './soundImageDatabase';

const png = (text: string) => new Blob([text], { type: 'image/png' });
const base64 = (text: string) => Buffer.from(text).toString('base64');

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A sidecar whose answers the test gives: single fetches wait on deferreds, batches answer at once by the `images` table. */
function fakeSidecar(images: Record<number, string | null> = {}) {
  const singles: Array<{ path: string; signal: AbortSignal; answer: Deferred<FetchedImage | null> }> = [];
  const batches: ImageBatchRequest[] = [];
  let batchAnswer: ((body: ImageBatchRequest) => ImageBatchResponse | Promise<ImageBatchResponse>) | null = null;
  const deps: Partial<SoundImageCacheDeps> = {
    fetchImage: (path, signal) => {
      const answer = deferred<FetchedImage | null>();
      singles.push({ path, signal, answer });
      signal.addEventListener('abort', () => answer.reject(new DOMException('aborted', 'AbortError')));
      return answer.promise;
    },
    fetchBatch: async (body) => {
      batches.push(body);
      if (batchAnswer) return batchAnswer(body);
      return {
        enabled: true,
        images: body.assetIds.filter((id) => typeof images[id] === 'string').map((id) => ({ assetId: id, data: base64(images[id] as string), mediaType: 'image/png', sourceVersion: `v${id}` })),
        missing: body.assetIds.filter((id) => images[id] === null),
      };
    },
  };
  return { deps, singles, batches, setBatchAnswer: (fn: typeof batchAnswer) => (batchAnswer = fn) };
}

function makeCache(deps: Partial<SoundImageCacheDeps>, options: { factory?: IDBFactory | undefined; storage?: Record<string, string>; dpr?: number } = {}) {
  const storage = options.storage ?? {};
  return createSoundImageCache({
    now: () => Date.now(),
    devicePixelRatio: () => options.dpr ?? 1,
    indexedDB: () => options.factory,
    storage: () => ({ getItem: (key: string) => storage[key] ?? null }),
    ...deps,
  });
}

/** Lets promises, the fake database and 12 ms batch timers run. */
async function settle(ms = 0): Promise<void> {
  for (let i = 0; i < 10; i += 1) {
    await vi.advanceTimersByTimeAsync(ms / 10);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date('2026-06-01T12:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('image keys', () => {
  it.each([
    [1, 'list-v3-1x'],
    [1.25, 'list-v3-1x'],
    [1.5, 'list-v3-1_5x'],
    [1.75, 'list-v3-1_5x'],
    [2, 'list-v3-2x'],
    [3, 'list-v3-2x'],
    [undefined, 'list-v3-1_5x'],
    [0, 'list-v3-1_5x'],
  ])('a pixel ratio of %s asks for %s', (ratio, rendition) => {
    expect(imageRenditionForDpr(ratio)).toBe(rendition);
    expect(imageCacheKey({ assetId: 42, variant: 'thumbnail', size: 68, rendition: imageRenditionForDpr(ratio) })).toBe(`asset:42:thumbnail:${rendition}`);
  });

  it('names artwork by key and larger pictures by size', () => {
    expect(imageCacheKey({ assetId: 42, artworkKey: 'abc', variant: 'preview', size: 480 })).toBe('artwork:abc:preview:480');
    expect(imageCacheKey({ assetId: 7, variant: 'full', size: 960 })).toBe('asset:7:full:960');
  });

  it('keeps a thumbnail of each ratio apart and asks the sidecar for the rendition of the ratio', async () => {
    const sidecar = fakeSidecar();
    let ratio = 1;
    const cache = makeCache({ ...sidecar.deps, devicePixelRatio: () => ratio });
    const plain = cache.loadSoundImage(5, 68);
    await settle(20);
    sidecar.singles[0]?.answer.resolve({ blob: png('1x'), sourceVersion: '' });
    expect(await (await plain)?.text()).toBe('1x');
    ratio = 2;
    const sharp = cache.loadSoundImage(5, 68);
    await settle(20);
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/5/image?variant=list-v3-1x', '/sound-library/assets/5/image?variant=list-v3-2x']);
    sidecar.singles[1]?.answer.resolve({ blob: png('2x'), sourceVersion: '' });
    expect(await (await sharp)?.text()).toBe('2x');
  });
});

describe('thumbnail batches', () => {
  it('sends nine thumbnails asked at once as a batch of eight, then the ninth alone', async () => {
    const images = Object.fromEntries(Array.from({ length: 9 }, (_, i) => [i + 1, `image ${i + 1}`]));
    const sidecar = fakeSidecar(images);
    const cache = makeCache(sidecar.deps);
    const loads = Array.from({ length: 9 }, (_, i) => cache.loadSoundImage(i + 1, 68));
    await settle(40);
    expect(sidecar.batches.map((batch) => batch.assetIds)).toEqual([[1, 2, 3, 4, 5, 6, 7, 8]]);
    expect(sidecar.batches[0]).toMatchObject({ waitMs: 350, variant: 'list-v3-1x' });
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/9/image?variant=list-v3-1x']);
    sidecar.singles[0]?.answer.resolve({ blob: png('image 9'), sourceVersion: 'v9' });
    const blobs = await Promise.all(loads);
    expect(await Promise.all(blobs.map((blob) => blob?.text()))).toEqual(Array.from({ length: 9 }, (_, i) => `image ${i + 1}`));
    expect(cache.artworkAvailability.get(3)).toBe(true);
  });

  it('remembers a missing answer for five minutes without asking again', async () => {
    const sidecar = fakeSidecar({ 1: null, 2: 'two' });
    const cache = makeCache(sidecar.deps);
    const first = await Promise.all([cache.loadSoundImage(1, 68), cache.loadSoundImage(2, 68), settle(40)]);
    expect(first[0]).toBeNull();
    expect(cache.artworkAvailability.get(1)).toBe(false);
    expect(sidecar.batches).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(4 * 60 * 1000);
    expect(await cache.loadSoundImage(1, 68)).toBeNull();
    expect(sidecar.batches.length + sidecar.singles.length).toBe(1);

    await vi.advanceTimersByTimeAsync(2 * 60 * 1000);
    const again = cache.loadSoundImage(1, 68);
    await settle(40);
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/1/image?variant=list-v3-1x']);
    sidecar.singles[0]?.answer.resolve(null);
    expect(await again).toBeNull();
  });

  it('asks again after 100 ms for ids the batch left out, and fetches alone what six attempts did not bring', async () => {
    const sidecar = fakeSidecar();
    let calls = 0;
    sidecar.setBatchAnswer((body) => {
      calls += 1;
      // Asset 1 arrives at the third attempt; asset 2 never.
      return { enabled: true, images: calls === 3 ? [{ assetId: 1, data: base64('late'), mediaType: 'image/png' }] : [], missing: [] };
    });
    const cache = makeCache(sidecar.deps);
    const one = cache.loadSoundImage(1, 68);
    const two = cache.loadSoundImage(2, 68);
    await settle(20);
    expect(sidecar.batches).toHaveLength(1);
    await settle(1000);
    expect(sidecar.batches.map((batch) => batch.assetIds)).toEqual([[1, 2], [1, 2], [1, 2], [2], [2], [2]]);
    expect(await (await one)?.text()).toBe('late');
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/2/image?variant=list-v3-1x']);
    sidecar.singles[0]?.answer.resolve({ blob: png('alone'), sourceVersion: '' });
    expect(await (await two)?.text()).toBe('alone');
  });

  it.each([
    ['a disabled batch service', () => Promise.resolve({ enabled: false, images: [], missing: [] })],
    ['a failed batch', () => Promise.reject(new Error('down'))],
  ])('falls back to single fetches after %s', async (_label, answer) => {
    const sidecar = fakeSidecar();
    sidecar.setBatchAnswer(answer);
    const cache = makeCache(sidecar.deps);
    const loads = [1, 2, 3].map((id) => cache.loadSoundImage(id, 68));
    await settle(40);
    expect(sidecar.batches).toHaveLength(1);
    // Two foreground fetches at most.
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/1/image?variant=list-v3-1x', '/sound-library/assets/2/image?variant=list-v3-1x']);
    sidecar.singles[0]?.answer.resolve(null);
    await settle();
    expect(sidecar.singles).toHaveLength(3);
    for (const single of sidecar.singles.slice(1)) single.answer.resolve(null);
    expect(await Promise.all(loads)).toEqual([null, null, null]);
  });

  it('counts undecodable batch data as no image', async () => {
    const sidecar = fakeSidecar();
    sidecar.setBatchAnswer((body) => ({ enabled: true, images: body.assetIds.map((id) => ({ assetId: id, data: '%%% not base64' })), missing: [] }));
    const cache = makeCache(sidecar.deps);
    const loads = [cache.loadSoundImage(1, 68), cache.loadSoundImage(2, 68)];
    await settle(40);
    expect(await Promise.all(loads)).toEqual([null, null]);
    expect(cache.artworkAvailability.get(1)).toBe(false);
  });
});

describe('shared requests', () => {
  it('makes one fetch for two views, keeps it for the one left, and aborts it when both leave', async () => {
    const sidecar = fakeSidecar();
    const cache = makeCache(sidecar.deps);
    const first = new AbortController();
    const second = new AbortController();
    const a = cache.loadSoundImage(3, 480, { variant: 'preview', signal: first.signal });
    const b = cache.loadSoundImage(3, 480, { variant: 'preview', signal: second.signal });
    await settle();
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/3/image?size=480']);
    first.abort();
    await expect(a).rejects.toMatchObject({ name: 'AbortError', message: 'The image request was cancelled.' });
    expect(sidecar.singles[0]?.signal.aborted).toBe(false);
    sidecar.singles[0]?.answer.resolve({ blob: png('cover'), sourceVersion: 'e1' });
    expect(await (await b)?.text()).toBe('cover');

    const c = new AbortController();
    const d = new AbortController();
    const third = cache.loadSoundImage(4, 480, { variant: 'preview', signal: c.signal });
    const fourth = cache.loadSoundImage(4, 480, { variant: 'preview', signal: d.signal });
    await settle();
    c.abort();
    d.abort();
    await expect(third).rejects.toMatchObject({ name: 'AbortError' });
    await expect(fourth).rejects.toMatchObject({ name: 'AbortError' });
    expect(sidecar.singles[1]?.signal.aborted).toBe(true);
  });

  it('starts a fresh request for a view that asks while the cancelled one is still ending', async () => {
    const fetches: Array<{ signal: AbortSignal; answer: Deferred<FetchedImage | null> }> = [];
    // The abort of a real fetch comes back later than the cancel; here only when the test says so.
    const cache = makeCache({
      fetchImage: (_path, signal) => {
        const answer = deferred<FetchedImage | null>();
        fetches.push({ signal, answer });
        return answer.promise;
      },
    });
    const leaving = new AbortController();
    const first = cache.loadSoundImage(5, 480, { variant: 'preview', signal: leaving.signal });
    await settle();
    leaving.abort();
    await expect(first).rejects.toMatchObject({ name: 'AbortError' });
    expect(fetches[0]?.signal.aborted).toBe(true);

    const second = cache.loadSoundImage(5, 480, { variant: 'preview' });
    await settle();
    expect(fetches).toHaveLength(2);
    expect(fetches[1]?.signal.aborted).toBe(false);
    fetches[0]?.answer.reject(new DOMException('aborted', 'AbortError'));
    await settle();
    fetches[1]?.answer.resolve({ blob: png('again'), sourceVersion: 'e2' });
    expect(await (await second)?.text()).toBe('again');
    expect(cache.inspect().inFlight).toBe(0);
  });

  it('rejects at once when the signal was already aborted and passes fetch errors to the callers', async () => {
    const sidecar = fakeSidecar();
    const cache = makeCache(sidecar.deps);
    await expect(cache.loadSoundImage(1, 480, { signal: AbortSignal.abort() })).rejects.toMatchObject({ name: 'AbortError' });
    const failing = cache.loadSoundImage(2, 960);
    await settle();
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/2/image?size=960']);
    sidecar.singles[0]?.answer.reject(new Error('sidecar down'));
    await expect(failing).rejects.toThrow('sidecar down');
    expect(cache.artworkAvailability.get(2)).toBeUndefined();
  });
});

describe('priorities', () => {
  it('runs two foreground fetches at once, moves a selected request ahead, and starts idle work only when all else is done', async () => {
    const sidecar = fakeSidecar();
    const cache = makeCache(sidecar.deps);
    const loads = [
      cache.loadSoundImage(1, 480, { variant: 'preview', priority: 'visible' }),
      cache.loadSoundImage(2, 480, { variant: 'preview', priority: 'visible' }),
      cache.loadSoundImage(3, 480, { variant: 'preview', priority: 'idle' }),
      cache.loadSoundImage(4, 480, { variant: 'preview', priority: 'visible' }),
      cache.loadSoundImage(5, 480, { variant: 'preview', priority: 'near' }),
    ];
    await settle();
    expect(sidecar.singles.map((single) => single.path)).toEqual(['/sound-library/assets/1/image?size=480', '/sound-library/assets/2/image?size=480']);
    // The idle request for 3 is now wanted for the selected sound.
    loads.push(cache.loadSoundImage(3, 480, { variant: 'preview', priority: 'selected' }));
    await settle();
    sidecar.singles[0]?.answer.resolve(null);
    await settle();
    expect(sidecar.singles.map((single) => single.path).slice(2)).toEqual(['/sound-library/assets/3/image?size=480']);
    sidecar.singles[1]?.answer.resolve(null);
    await settle();
    expect(sidecar.singles.map((single) => single.path).slice(3)).toEqual(['/sound-library/assets/4/image?size=480']);

    const idle = cache.loadSoundImage(9, 480, { variant: 'preview', priority: 'idle' });
    sidecar.singles[2]?.answer.resolve(null);
    await settle();
    expect(sidecar.singles.map((single) => single.path).slice(4)).toEqual(['/sound-library/assets/5/image?size=480']);
    sidecar.singles[3]?.answer.resolve(null);
    sidecar.singles[4]?.answer.resolve(null);
    await settle();
    expect(sidecar.singles.map((single) => single.path).slice(5)).toEqual(['/sound-library/assets/9/image?size=480']);
    sidecar.singles[5]?.answer.resolve(null);
    expect(await Promise.all([...loads, idle])).toEqual([null, null, null, null, null, null, null]);
  });

  it('lets two gallery fetches run beside the foreground ones', async () => {
    const sidecar = fakeSidecar();
    const cache = makeCache(sidecar.deps);
    for (const id of [1, 2, 3]) void cache.loadGalleryArtwork(`key${id}`, id).catch(() => undefined);
    for (const id of [4, 5, 6]) void cache.loadSoundImage(id, 960).catch(() => undefined);
    await settle();
    // (Gallery requests with a key look in the database first, so they may start second.)
    expect(sidecar.singles.map((single) => single.path).sort()).toEqual([
      '/sound-library/assets/1/image?variant=gallery-v1',
      '/sound-library/assets/2/image?variant=gallery-v1',
      '/sound-library/assets/4/image?size=960',
      '/sound-library/assets/5/image?size=960',
    ]);
  });
});

describe('indexed database', () => {
  it('serves thumbnails after a reload from the database without asking the sidecar', async () => {
    const factory = new IDBFactory();
    const first = fakeSidecar({ 1: 'one', 2: 'two' });
    const before = makeCache(first.deps, { factory });
    await Promise.all([before.loadSoundImage(1, 68), before.loadSoundImage(2, 68), settle(40)]);
    // Writes gather for a moment before they go into the database.
    await settle(60);

    const second = fakeSidecar();
    const after = makeCache(second.deps, { factory });
    const blobs = await Promise.all([after.loadSoundImage(1, 68), after.loadSoundImage(2, 68), settle(40)]);
    expect(await blobs[0]?.text()).toBe('one');
    expect(second.batches.length + second.singles.length).toBe(0);
    expect(after.stats.databaseHits).toBe(2);
  });

  it('keeps gallery pictures with an artwork key under their persistent key', async () => {
    const factory = new IDBFactory();
    const first = fakeSidecar();
    const before = makeCache(first.deps, { factory });
    const load = before.loadGalleryArtwork('k1', 3);
    await settle();
    first.singles[0]?.answer.resolve({ blob: png('gallery'), sourceVersion: 'x' });
    await load;
    await settle(60);
    const database = new SoundImageDatabase({ indexedDB: () => factory, storage: () => undefined, now: () => Date.now() });
    expect(await database.read('artwork', 'gallery-v1:k1:gallery:384')).toMatchObject({ sourceVersion: 'k1:gallery:384', expiresAt: Number.MAX_SAFE_INTEGER });
  });

  it('with the persistent cache switched off opens no database and still loads images', async () => {
    const factory = new IDBFactory();
    const open = vi.spyOn(factory, 'open');
    const sidecar = fakeSidecar({ 1: 'one', 2: 'two' });
    const cache = makeCache(sidecar.deps, { factory, storage: { 'sound-image-persistent-cache': 'off' } });
    const blobs = await Promise.all([cache.loadSoundImage(1, 68), cache.loadSoundImage(2, 68), settle(40)]);
    expect(await blobs[1]?.text()).toBe('two');
    expect(open).not.toHaveBeenCalled();
  });

  it('works from memory when the database cannot be opened', async () => {
    const factory = new IDBFactory();
    vi.spyOn(factory, 'open').mockImplementation(() => {
      throw new Error('quota');
    });
    const sidecar = fakeSidecar({ 1: 'one', 2: 'two' });
    const cache = makeCache(sidecar.deps, { factory });
    const blobs = await Promise.all([cache.loadSoundImage(1, 68), cache.loadSoundImage(2, 68), settle(40)]);
    expect(await blobs[0]?.text()).toBe('one');
    expect(await (await cache.loadSoundImage(1, 68))?.text()).toBe('one');
    expect(cache.stats.memoryHits).toBe(1);
  });

  it('deletes a thumbnail stored 25 hours ago on read and fetches it again', async () => {
    const factory = new IDBFactory();
    const first = fakeSidecar({ 1: 'old', 2: 'other' });
    const before = makeCache(first.deps, { factory });
    await Promise.all([before.loadSoundImage(1, 68), before.loadSoundImage(2, 68), settle(40)]);
    // Writes gather for a moment before they go into the database.
    await settle(60);
    await vi.advanceTimersByTimeAsync(25 * 60 * 60 * 1000);
    const database = new SoundImageDatabase({ indexedDB: () => factory, storage: () => undefined, now: () => Date.now() });
    const second = fakeSidecar({ 1: 'new' });
    const cache = makeCache(second.deps, { factory });
    const load = cache.loadSoundImage(1, 68);
    await settle(40);
    expect(second.singles.map((single) => single.path)).toEqual(['/sound-library/assets/1/image?variant=list-v3-1x']);
    second.singles[0]?.answer.resolve({ blob: png('new'), sourceVersion: 'n' });
    expect(await (await load)?.text()).toBe('new');
    await settle(60);
    expect(await (await database.read('thumbnails', 'asset:1:thumbnail:list-v3-1x'))?.blob.text()).toBe('new');
  });

  it('prunes expired records and then the least recently used while a store is above its cap', async () => {
    const factory = new IDBFactory();
    const database = new SoundImageDatabase({ indexedDB: () => factory, storage: () => undefined, now: () => Date.now() });
    const db = await database.open();
    const now = Date.now();
    const mib = 1024 * 1024;
    const records: StoredImage[] = [
      { key: 'oldest', blob: png('a'), sourceVersion: '', expiresAt: now + 1000, lastAccess: now - 4000, bytes: 12 * mib },
      { key: 'expired', blob: png('b'), sourceVersion: '', expiresAt: now - 1, lastAccess: now - 100, bytes: 1 },
      { key: 'older', blob: png('c'), sourceVersion: '', expiresAt: now + 1000, lastAccess: now - 3000, bytes: 12 * mib },
      { key: 'newer', blob: png('d'), sourceVersion: '', expiresAt: now + 1000, lastAccess: now - 2000, bytes: 12 * mib },
      { key: 'newest', blob: png('e'), sourceVersion: '', expiresAt: now + 1000, lastAccess: now - 1000, bytes: 12 * mib },
    ];
    await new Promise<void>((resolve, reject) => {
      const transaction = db!.transaction('thumbnails', 'readwrite');
      for (const record of records) transaction.objectStore('thumbnails').put(record);
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
    });
    await database.prune('thumbnails');
    const keys = await new Promise<IDBValidKey[]>((resolve) => {
      const request = db!.transaction('thumbnails').objectStore('thumbnails').getAllKeys();
      request.onsuccess = () => resolve(request.result);
    });
    // 48 MiB against a 32 MiB cap: the two least recently used go, and the expired one.
    expect([...keys].sort()).toEqual(['newer', 'newest']);
    expect(soundImageDatabaseName).toBe('quillarby-sound-images-v1');
  });
});
