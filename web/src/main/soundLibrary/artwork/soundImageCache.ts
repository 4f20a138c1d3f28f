// The page-wide artwork store and loader: memory first, then the page's indexed database, then
// the sidecar, whose requests wait in one queue by priority. Thumbnails go out in batches of up
// to eight; at most two foreground fetches (a batch counts once), two gallery fetches and one idle
// fetch run at once, and idle work starts only when nothing else runs.
import { ArtworkAvailability } from './artworkAvailability';
import { blobFromBase64, fetchImageBatch, fetchSoundImage, type FetchedImage, type ImageBatchRequest, type ImageBatchResponse } from './imageApi';
import {
  gallerySize,
  imageCacheKey,
  imagePriority,
  imageRenditionForDpr,
  normalizeAssetId,
  normalizeImageSize,
  persistentArtworkKey,
  previewSize,
  soundImagePath,
  thumbnailSize,
  variantForSize,
  type ImagePriority,
  type ImageVariant,
} from './imageKeys';
import { detailMemoryLimit, ImageMemoryCache, thumbnailMemoryLimit } from './imageMemoryCache';
import { SoundImageDatabase } from './soundImageDatabase';

export interface LoadSoundImageOptions {
  variant?: ImageVariant;
  priority?: ImagePriority;
  artworkKey?: string | null;
  signal?: AbortSignal;
}

export interface SoundImageCacheDeps {
  fetchImage: (path: string, signal: AbortSignal) => Promise<FetchedImage | null>;
  fetchBatch: (body: ImageBatchRequest) => Promise<ImageBatchResponse>;
  now: () => number;
  devicePixelRatio: () => number | undefined;
  indexedDB: () => IDBFactory | undefined;
  storage: () => Pick<Storage, 'getItem'> | undefined;
}

export const batchGatherMs = 12;
export const batchSize = 8;
export const batchAttempts = 6;
export const batchRetryMs = 100;
export const batchWaitMs = 350;
const maxForeground = 2;
const maxGallery = 2;
const maxIdle = 1;

export const imageAbortMessage = 'The image request was cancelled.';
export const imageAbortError = (): DOMException => new DOMException(imageAbortMessage, 'AbortError');
export const isImageAbortError = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';

type FetchKind = 'foreground' | 'gallery' | 'idle';

interface Consumer {
  resolve: (blob: Blob | null) => void;
  reject: (error: unknown) => void;
  detach: () => void;
}

interface ImageRequest {
  key: string;
  persistentArtworkKey: string | null;
  assetId: number;
  size: number;
  variant: ImageVariant;
  rendition: string | null;
  priority: ImagePriority;
  controller: AbortController;
  consumers: Map<number, Consumer>;
  state: 'queued' | 'active';
  batchAttempted: boolean;
}

export interface SoundImageCacheStats {
  memoryHits: number;
  databaseHits: number;
  sidecarImages: number;
  singleFetches: number;
  batchFetches: number;
}

export type SoundImageCache = ReturnType<typeof createSoundImageCache>;

export function createSoundImageCache(overrides: Partial<SoundImageCacheDeps> = {}) {
  const deps: SoundImageCacheDeps = {
    fetchImage: fetchSoundImage,
    fetchBatch: fetchImageBatch,
    now: () => Date.now(),
    devicePixelRatio: () => (typeof window === 'undefined' ? undefined : window.devicePixelRatio),
    indexedDB: () => (typeof indexedDB === 'undefined' ? undefined : indexedDB),
    storage: () => (typeof localStorage === 'undefined' ? undefined : localStorage),
    ...overrides,
  };
  const memory = { thumbnail: new ImageMemoryCache(thumbnailMemoryLimit), detail: new ImageMemoryCache(detailMemoryLimit) };
  const database = new SoundImageDatabase(deps);
  const availability = new ArtworkAvailability();
  const inFlight = new Map<string, ImageRequest>();
  let queue: ImageRequest[] = [];
  const running: Record<FetchKind, number> = { foreground: 0, gallery: 0, idle: 0 };
  let batchTimer: ReturnType<typeof setTimeout> | null = null;
  let nextConsumerId = 1;
  const stats: SoundImageCacheStats = { memoryHits: 0, databaseHits: 0, sidecarImages: 0, singleFetches: 0, batchFetches: 0 };

  const memoryFor = (variant: ImageVariant) => (variant === 'thumbnail' ? memory.thumbnail : memory.detail);
  const currentRendition = () => imageRenditionForDpr(deps.devicePixelRatio());

  // Delivery

  function settle(request: ImageRequest, outcome: { blob: Blob | null } | { error: unknown }): void {
    if (inFlight.get(request.key) === request) inFlight.delete(request.key);
    queue = queue.filter((queued) => queued !== request);
    const consumers = [...request.consumers.values()];
    request.consumers.clear();
    for (const consumer of consumers) {
      consumer.detach();
      if ('blob' in outcome) consumer.resolve(outcome.blob);
      else consumer.reject(outcome.error);
    }
  }

  function remember(request: ImageRequest, blob: Blob | null, sourceVersion: string): void {
    memoryFor(request.variant).put(request.key, blob, deps.now());
    availability.set(request.assetId, blob !== null);
    if (!blob) return;
    stats.sidecarImages += 1;
    if (request.variant === 'thumbnail') void database.write('thumbnails', request.key, blob, sourceVersion);
    else if (request.persistentArtworkKey) void database.write('artwork', `gallery-v1:${request.persistentArtworkKey}`, blob, request.persistentArtworkKey);
  }

  /** Back into the queue, to be fetched alone; a request nobody waits for is dropped instead. */
  function requeueAlone(request: ImageRequest): void {
    if (request.consumers.size === 0) {
      settle(request, { blob: null });
      return;
    }
    request.state = 'queued';
    request.batchAttempted = true;
  }

  // Scheduling

  const isBatchable = (request: ImageRequest) => request.state === 'queued' && request.variant === 'thumbnail' && !request.batchAttempted;

  function sortQueue(): void {
    queue = queue.map((request, index) => ({ request, index })).sort((a, b) => imagePriority[a.request.priority] - imagePriority[b.request.priority] || a.index - b.index).map(({ request }) => request);
  }

  function schedule(): void {
    sortQueue();
    for (;;) {
      const batchable = queue.filter(isBatchable);
      const urgentBatchable = batchable.some((request) => request.priority !== 'idle');
      if (urgentBatchable && running.foreground < maxForeground) armBatchTimer();
      else if (!urgentBatchable && batchable.length > 0 && running.foreground === 0 && running.idle < maxIdle) armBatchTimer();

      const queued = queue.filter((request) => request.state === 'queued');
      if (running.gallery < maxGallery) {
        const gallery = queued.find((request) => request.variant === 'gallery' && request.priority !== 'idle');
        if (gallery) {
          startSingle(gallery);
          continue;
        }
      }
      if (running.foreground < maxForeground) {
        const next = queued.find(
          (request) =>
            request.priority !== 'idle' && request.variant !== 'gallery' && !isBatchable(request) && (!urgentBatchable || request.variant === 'thumbnail'),
        );
        if (next) {
          startSingle(next);
          continue;
        }
      }
      if (running.idle === 0 && running.foreground === 0 && running.gallery === 0 && batchable.length === 0) {
        const idle = queued.find((request) => request.priority === 'idle');
        if (idle) {
          startSingle(idle);
          continue;
        }
      }
      return;
    }
  }

  function armBatchTimer(): void {
    if (batchTimer !== null) return;
    batchTimer = setTimeout(() => {
      batchTimer = null;
      sortQueue();
      const batchable = queue.filter(isBatchable);
      let group = batchable.filter((request) => request.priority !== 'idle').slice(0, batchSize);
      const idleGroup = group.length === 0;
      if (idleGroup) group = batchable.slice(0, batchSize);
      if (group.length === 1) {
        (group[0] as ImageRequest).batchAttempted = true;
      } else if (group.length > 1 && (idleGroup ? running.foreground === 0 && running.idle === 0 : running.foreground < maxForeground)) {
        void runBatch(group, idleGroup ? 'idle' : 'foreground');
        return;
      }
      schedule();
    }, batchGatherMs);
  }

  async function runBatch(group: ImageRequest[], kind: FetchKind): Promise<void> {
    for (const request of group) request.state = 'active';
    running[kind] += 1;
    let pending = group;
    try {
      for (let attempt = 0; attempt < batchAttempts; attempt += 1) {
        for (const request of pending) if (request.consumers.size === 0) settle(request, { blob: null });
        pending = pending.filter((request) => request.consumers.size > 0);
        if (pending.length === 0) return;
        const ids = [...new Set(pending.map((request) => request.assetId))];
        stats.batchFetches += 1;
        const answer = await deps.fetchBatch({ assetIds: ids, waitMs: batchWaitMs, variant: pending[0]?.rendition ?? currentRendition() });
        if (!answer || answer.enabled === false) break;
        const delivered = new Set<ImageRequest>();
        for (const image of Array.isArray(answer.images) ? answer.images : []) {
          const blob = blobFromBase64(image?.data, image?.mediaType || 'image/webp');
          for (const request of pending) {
            if (request.assetId !== image?.assetId || delivered.has(request)) continue;
            delivered.add(request);
            // Undecodable data counts as no image.
            remember(request, blob, typeof image.sourceVersion === 'string' ? image.sourceVersion : '');
            settle(request, { blob });
          }
        }
        for (const id of Array.isArray(answer.missing) ? answer.missing : []) {
          for (const request of pending) {
            if (request.assetId !== id || delivered.has(request)) continue;
            delivered.add(request);
            remember(request, null, '');
            settle(request, { blob: null });
          }
        }
        pending = pending.filter((request) => !delivered.has(request));
        if (pending.length === 0 || attempt === batchAttempts - 1) break;
        await new Promise((resolve) => setTimeout(resolve, batchRetryMs));
      }
    } catch {
      // A failed batch: every request is fetched alone.
    } finally {
      for (const request of pending) if (inFlight.get(request.key) === request) requeueAlone(request);
      running[kind] -= 1;
      schedule();
    }
  }

  function startSingle(request: ImageRequest): void {
    request.state = 'active';
    const kind: FetchKind = request.priority === 'idle' ? 'idle' : request.variant === 'gallery' ? 'gallery' : 'foreground';
    running[kind] += 1;
    stats.singleFetches += 1;
    const path = soundImagePath(request.assetId, request.variant, request.size, request.rendition);
    void deps
      .fetchImage(path, request.controller.signal)
      .then(
        (fetched) => {
          remember(request, fetched?.blob ?? null, fetched?.sourceVersion ?? '');
          settle(request, { blob: fetched?.blob ?? null });
        },
        (error: unknown) => settle(request, { error: request.controller.signal.aborted ? imageAbortError() : error }),
      )
      .finally(() => {
        running[kind] -= 1;
        schedule();
      });
  }

  function cancel(request: ImageRequest): void {
    // A view that asks for the same picture from now on starts a fresh request instead of
    // joining one whose abort is still on its way back.
    if (inFlight.get(request.key) === request) inFlight.delete(request.key);
    if (request.state === 'queued') {
      settle(request, { blob: null });
    } else {
      request.controller.abort();
    }
    schedule();
  }

  // Loading

  function describe(assetId: number, size: number, options: { variant?: ImageVariant; artworkKey?: string | null }) {
    const id = normalizeAssetId(assetId);
    const normalizedSize = normalizeImageSize(size);
    const variant = variantForSize(normalizedSize, options.variant);
    const rendition = variant === 'thumbnail' ? currentRendition() : null;
    const artworkKey = options.artworkKey || null;
    const key = imageCacheKey({ assetId: id, artworkKey, variant, size: normalizedSize, rendition });
    return { id, normalizedSize, variant, rendition, artworkKey, key };
  }

  function fromMemory(variant: ImageVariant, key: string): { blob: Blob | null } | undefined {
    const cached = memoryFor(variant).get(key, deps.now());
    if (!cached) return undefined;
    stats.memoryHits += 1;
    return { blob: cached.blob };
  }

  /**
   * The picture as memory holds it, at once: {blob} (null: known to have none) or undefined when
   * memory does not know. Asks nothing of the database or the sidecar and tells no listener, so a
   * view may call it while it renders.
   */
  function peekSoundImage(assetId: number, size: number, options: { variant?: ImageVariant; artworkKey?: string | null } = {}): { blob: Blob | null } | undefined {
    const { variant, key } = describe(assetId, size, options);
    return fromMemory(variant, key);
  }

  async function loadSoundImage(assetId: number, size: number, options: LoadSoundImageOptions = {}): Promise<Blob | null> {
    const { id, normalizedSize, variant, rendition, artworkKey, key } = describe(assetId, size, options);
    const priority = options.priority ?? (variant === 'thumbnail' ? 'visible' : 'selected');
    const persistentKey = persistentArtworkKey(artworkKey, variant, normalizedSize);

    const cached = fromMemory(variant, key);
    if (cached) {
      availability.set(id, cached.blob !== null);
      return cached.blob;
    }
    const stored = variant === 'thumbnail' ? await database.read('thumbnails', key) : persistentKey ? await database.read('artwork', `gallery-v1:${persistentKey}`) : null;
    if (stored) {
      stats.databaseHits += 1;
      memoryFor(variant).put(key, stored.blob, deps.now());
      availability.set(id, true);
      return stored.blob;
    }
    const signal = options.signal;
    if (signal?.aborted) throw imageAbortError();

    let request = inFlight.get(key);
    if (request) {
      if (imagePriority[priority] < imagePriority[request.priority]) request.priority = priority;
    } else {
      request = {
        key,
        persistentArtworkKey: persistentKey,
        assetId: id,
        size: variant === 'thumbnail' ? thumbnailSize : normalizedSize,
        variant,
        rendition,
        priority,
        controller: new AbortController(),
        consumers: new Map(),
        state: 'queued',
        batchAttempted: false,
      };
      inFlight.set(key, request);
      queue.push(request);
    }
    const owner = request;
    const consumerId = nextConsumerId++;
    const promise = new Promise<Blob | null>((resolve, reject) => {
      const onAbort = () => {
        const consumer = owner.consumers.get(consumerId);
        if (!consumer) return;
        owner.consumers.delete(consumerId);
        consumer.detach();
        reject(imageAbortError());
        if (owner.consumers.size === 0) cancel(owner);
      };
      signal?.addEventListener('abort', onAbort, { once: true });
      owner.consumers.set(consumerId, { resolve, reject, detach: () => signal?.removeEventListener('abort', onAbort) });
    });
    schedule();
    return promise;
  }

  const loadGalleryArtwork = (artworkKey: string | null, assetId: number, options: { priority?: ImagePriority; signal?: AbortSignal } = {}): Promise<Blob | null> =>
    loadSoundImage(assetId, gallerySize, { artworkKey, priority: options.priority ?? 'near', signal: options.signal, variant: 'gallery' });

  /** A picture of the sound already in memory: gallery, preview, then thumbnail. */
  function findCachedPreview(assetId: number, artworkKey: string | null | undefined): { blob: Blob; variant: ImageVariant } | null {
    const id = normalizeAssetId(assetId);
    const owners = artworkKey ? [artworkKey, null] : [null];
    const candidates: Array<{ variant: ImageVariant; size: number }> = [
      { variant: 'gallery', size: gallerySize },
      { variant: 'preview', size: previewSize },
      { variant: 'thumbnail', size: thumbnailSize },
    ];
    for (const { variant, size } of candidates) {
      for (const owner of owners) {
        const key = imageCacheKey({ assetId: id, artworkKey: owner, variant, size, rendition: currentRendition() });
        const entry = memoryFor(variant).get(key, deps.now());
        if (entry?.blob) return { blob: entry.blob, variant };
      }
    }
    return null;
  }

  return {
    loadSoundImage,
    peekSoundImage,
    loadGalleryArtwork,
    findCachedPreview,
    artworkAvailability: availability,
    memory,
    database,
    stats,
    /** What waits or runs, for tests and benchmarks. */
    inspect: () => ({ queued: queue.filter((request) => request.state === 'queued').length, inFlight: inFlight.size, running: { ...running } }),
  };
}

/** The cache every view of the main window shares. */
export const soundImageCache: SoundImageCache = createSoundImageCache();
export const loadSoundImage = soundImageCache.loadSoundImage;
export const peekSoundImage = soundImageCache.peekSoundImage;
export const loadGalleryArtwork = soundImageCache.loadGalleryArtwork;
export const findCachedPreview = soundImageCache.findCachedPreview;
export const artworkAvailability = soundImageCache.artworkAvailability;
