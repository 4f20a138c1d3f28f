// The in-memory artwork caches: least recently used maps from cache key to a picture or to "no
// image", bounded by bytes.

export interface MemoryImageEntry {
  blob: Blob | null;
  bytes: number;
  expiresAt: number;
}

export const imageLifetimeMs = 60 * 60 * 1000;
export const missingImageLifetimeMs = 5 * 60 * 1000;

export class ImageMemoryCache {
  private readonly entries = new Map<string, MemoryImageEntry>();
  private total = 0;

  constructor(readonly limitBytes: number) {}

  get size(): number {
    return this.entries.size;
  }

  get totalBytes(): number {
    return this.total;
  }

  /** The live entry (moved to the most recently used end), or undefined; expired ones go. */
  get(key: string, now: number): MemoryImageEntry | undefined {
    const entry = this.entries.get(key);
    if (!entry) return undefined;
    this.entries.delete(key);
    if (entry.expiresAt <= now) {
      this.total -= entry.bytes;
      return undefined;
    }
    this.entries.set(key, entry);
    return entry;
  }

  put(key: string, blob: Blob | null, now: number): void {
    const previous = this.entries.get(key);
    if (previous) {
      this.entries.delete(key);
      this.total -= previous.bytes;
    }
    const bytes = blob?.size ?? 0;
    this.entries.set(key, { blob, bytes, expiresAt: now + (blob ? imageLifetimeMs : missingImageLifetimeMs) });
    this.total += bytes;
    for (const [oldest, entry] of this.entries) {
      if (this.total <= this.limitBytes || this.entries.size <= 1) break;
      this.entries.delete(oldest);
      this.total -= entry.bytes;
    }
  }

  clear(): void {
    this.entries.clear();
    this.total = 0;
  }
}

export const thumbnailMemoryLimit = 8 * 1024 * 1024;
export const detailMemoryLimit = 32 * 1024 * 1024;
