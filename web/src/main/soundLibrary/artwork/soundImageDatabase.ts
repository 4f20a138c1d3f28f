// The page's indexed database of artwork: thumbnails for a day and gallery and preview pictures
// without expiry, each store bounded by size and pruned every 256 writes. Any failure is a miss
// or a skipped write; a failed or blocked open leaves the page without the database.

export type ImageStoreName = 'thumbnails' | 'artwork';

export interface StoredImage {
  key: string;
  blob: Blob;
  sourceVersion: string;
  expiresAt: number;
  lastAccess: number;
  bytes: number;
}

export const soundImageDatabaseName = 'quillarby-sound-images-v1';
export const soundImageDatabaseVersion = 2;
export const persistentCacheStorageKey = 'sound-image-persistent-cache';
export const thumbnailStoreLifetimeMs = 24 * 60 * 60 * 1000;
export const storeCaps: Readonly<Record<ImageStoreName, number>> = { thumbnails: 32 * 1024 * 1024, artwork: 128 * 1024 * 1024 };
export const pruneEveryWrites = 256;
export const lastAccessRefreshMs = 10 * 60 * 1000;
/** How long writes gather before they go into the database together. */
export const writeGatherMs = 25;
const storeNames: readonly ImageStoreName[] = ['thumbnails', 'artwork'];

export interface SoundImageDatabaseDeps {
  indexedDB: () => IDBFactory | undefined;
  storage: () => Pick<Storage, 'getItem'> | undefined;
  now: () => number;
}

/** The persistent cache is on unless web storage says "off" (an unreadable storage leaves it on). */
export function persistentCacheEnabled(storage: () => Pick<Storage, 'getItem'> | undefined): boolean {
  try {
    return storage()?.getItem(persistentCacheStorageKey) !== 'off';
  } catch {
    return true;
  }
}

const transactionDone = (transaction: IDBTransaction): Promise<void> =>
  new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('The image database write failed.'));
    transaction.onabort = () => reject(transaction.error ?? new Error('The image database write was aborted.'));
  });

const requestResult = <T>(request: IDBRequest<T>): Promise<T> =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('The image database request failed.'));
  });

export class SoundImageDatabase {
  private opening: Promise<IDBDatabase | null> | null = null;
  private readonly writes: Record<ImageStoreName, number> = { thumbnails: 0, artwork: 0 };
  private pending: Record<ImageStoreName, Array<{ record: StoredImage; done: () => void }>> = { thumbnails: [], artwork: [] };
  private readonly flushTimers: Record<ImageStoreName, ReturnType<typeof setTimeout> | null> = { thumbnails: null, artwork: null };
  private reads: Record<ImageStoreName, Array<{ key: string; resolve: (record: StoredImage | null) => void }>> = { thumbnails: [], artwork: [] };

  constructor(private readonly deps: SoundImageDatabaseDeps) {}

  /** Opened once per page; null for good when it is off, missing, failing or blocked. */
  open(): Promise<IDBDatabase | null> {
    this.opening ??= this.openOnce();
    return this.opening;
  }

  private openOnce(): Promise<IDBDatabase | null> {
    if (!persistentCacheEnabled(this.deps.storage)) return Promise.resolve(null);
    let factory: IDBFactory | undefined;
    try {
      factory = this.deps.indexedDB();
    } catch {
      factory = undefined;
    }
    if (!factory) return Promise.resolve(null);
    return new Promise((resolve) => {
      let request: IDBOpenDBRequest;
      try {
        request = factory.open(soundImageDatabaseName, soundImageDatabaseVersion);
      } catch {
        resolve(null);
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        for (const name of storeNames) {
          if (db.objectStoreNames.contains(name)) continue;
          db.createObjectStore(name, { keyPath: 'key' }).createIndex('lastAccess', 'lastAccess');
        }
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page upgrading the database: step aside rather than block it.
        db.onversionchange = () => db.close();
        resolve(db);
      };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  }

  /**
   * Reads one picture. Reads asked for in the same turn (the rows of one scroll step) share one
   * transaction: a transaction each would queue them one behind another.
   */
  read(store: ImageStoreName, key: string): Promise<StoredImage | null> {
    return new Promise((resolve) => {
      const queue = this.reads[store];
      queue.push({ key, resolve });
      if (queue.length === 1) queueMicrotask(() => void this.flushReads(store));
    });
  }

  private async flushReads(store: ImageStoreName): Promise<void> {
    const batch = this.reads[store];
    this.reads[store] = [];
    let records: Array<StoredImage | undefined>;
    let db: IDBDatabase | null = null;
    try {
      db = await this.open();
      if (!db) throw new Error('no database');
      const objects = db.transaction(store, 'readonly').objectStore(store);
      records = await Promise.all(batch.map(({ key }) => requestResult(objects.get(key)) as Promise<StoredImage | undefined>));
    } catch {
      for (const { resolve } of batch) resolve(null);
      return;
    }
    const opened = db;
    await Promise.all(batch.map(async ({ key, resolve }, index) => resolve(await this.checked(opened, store, key, records[index]))));
  }

  /** A read record as the cache may use it: none without a Blob, none (and deleted) when expired. */
  private async checked(db: IDBDatabase, store: ImageStoreName, key: string, record: StoredImage | undefined): Promise<StoredImage | null> {
    try {
      if (!record || !(record.blob instanceof Blob)) return null;
      const now = this.deps.now();
      if (record.expiresAt <= now) {
        await this.remove(db, store, key);
        return null;
      }
      if (now - record.lastAccess >= lastAccessRefreshMs) {
        void this.put(db, store, { ...record, lastAccess: now }).catch(() => undefined);
      }
      return record;
    } catch {
      return null;
    }
  }

  /**
   * Stores a picture. Writes arriving close together share one transaction: each read-write
   * transaction holds up the reads queued behind it, so many small ones slow every later read.
   */
  write(store: ImageStoreName, key: string, blob: Blob, sourceVersion: string): Promise<void> {
    if (blob.size === 0) return Promise.resolve();
    const now = this.deps.now();
    const expiresAt = store === 'thumbnails' ? now + thumbnailStoreLifetimeMs : Number.MAX_SAFE_INTEGER;
    return new Promise((resolve) => {
      this.pending[store].push({ record: { key, blob, sourceVersion, expiresAt, lastAccess: now, bytes: blob.size }, done: resolve });
      this.flushTimers[store] ??= setTimeout(() => void this.flush(store), writeGatherMs);
    });
  }

  private async flush(store: ImageStoreName): Promise<void> {
    this.flushTimers[store] = null;
    const batch = this.pending[store];
    this.pending[store] = [];
    try {
      const db = await this.open();
      if (!db) return;
      const transaction = db.transaction(store, 'readwrite');
      const objects = transaction.objectStore(store);
      for (const { record } of batch) objects.put(record);
      await transactionDone(transaction);
      const before = this.writes[store];
      this.writes[store] += batch.length;
      if (Math.floor(this.writes[store] / pruneEveryWrites) > Math.floor(before / pruneEveryWrites)) await this.prune(store);
    } catch {
      // A full or failing database: the pictures stay in memory only.
    } finally {
      for (const { done } of batch) done();
    }
  }

  /** Drops expired records, then the least recently used ones while the store is above its cap. */
  async prune(store: ImageStoreName): Promise<void> {
    try {
      const db = await this.open();
      if (!db) return;
      const records = (await requestResult(db.transaction(store, 'readonly').objectStore(store).getAll())) as StoredImage[];
      records.sort((a, b) => a.lastAccess - b.lastAccess);
      const sizeOf = (record: StoredImage) => (Number.isFinite(record.bytes) ? record.bytes : (record.blob?.size ?? 0));
      let total = records.reduce((sum, record) => sum + sizeOf(record), 0);
      const now = this.deps.now();
      const cap = storeCaps[store];
      const doomed: string[] = [];
      for (const record of records) {
        if (record.expiresAt <= now || total > cap) {
          doomed.push(record.key);
          total -= sizeOf(record);
        }
      }
      if (doomed.length === 0) return;
      const transaction = db.transaction(store, 'readwrite');
      const objects = transaction.objectStore(store);
      for (const key of doomed) objects.delete(key);
      await transactionDone(transaction);
    } catch {
      // Pruning is retried with the next 256 writes.
    }
  }

  private async put(db: IDBDatabase, store: ImageStoreName, record: StoredImage): Promise<void> {
    await requestResult(db.transaction(store, 'readwrite').objectStore(store).put(record));
  }

  private async remove(db: IDBDatabase, store: ImageStoreName, key: string): Promise<void> {
    await requestResult(db.transaction(store, 'readwrite').objectStore(store).delete(key));
  }
}
