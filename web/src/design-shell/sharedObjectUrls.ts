// One object URL per Blob, shared by every view that shows it: counted references, a "decoded"
// mark, and a revoke 60 s after the last view let go (unless one takes it again meanwhile), so
// that pictures scrolling out and back in keep their URL.

export interface SharedObjectUrl {
  readonly url: string;
  readonly blob: Blob;
  refs: number;
  /** Set once the picture behind the URL has been decoded for display. */
  decoded: boolean;
  revokeTimer: ReturnType<typeof setTimeout> | null;
}

export const objectUrlRevokeDelayMs = 60_000;

// Keyed weakly by the Blob (an entry pointing back at its key does not keep it alive).
const entries = new WeakMap<Blob, SharedObjectUrl>();

function entryOf(blob: Blob): SharedObjectUrl {
  let entry = entries.get(blob);
  if (!entry) {
    entry = { url: URL.createObjectURL(blob), blob, refs: 0, decoded: false, revokeTimer: null };
    entries.set(blob, entry);
  }
  return entry;
}

/** The entry of the Blob (its URL made on first use), with one more reference. */
export function acquireObjectUrl(blob: Blob): SharedObjectUrl {
  const entry = entryOf(blob);
  if (entry.revokeTimer !== null) {
    clearTimeout(entry.revokeTimer);
    entry.revokeTimer = null;
  }
  entry.refs += 1;
  return entry;
}

/** The same function under the name the artwork views use. */
export const shareObjectUrl = acquireObjectUrl;

/**
 * The entry of the Blob without taking a reference, for a view that shows the URL in the render
 * that found the Blob and takes its reference once that render is committed. An entry nobody
 * takes is revoked 60 s later, as if let go.
 */
export function peekObjectUrl(blob: Blob): SharedObjectUrl {
  const entry = entryOf(blob);
  if (entry.refs === 0) scheduleRevoke(entry);
  return entry;
}

/** One reference less; at none, the URL is revoked 60 s later if still unused. */
export function releaseObjectUrl(entry: SharedObjectUrl): void {
  entry.refs = Math.max(0, entry.refs - 1);
  if (entry.refs === 0) scheduleRevoke(entry);
}

function scheduleRevoke(entry: SharedObjectUrl): void {
  if (entry.revokeTimer !== null) return;
  entry.revokeTimer = setTimeout(() => {
    entry.revokeTimer = null;
    if (entry.refs > 0) return;
    URL.revokeObjectURL(entry.url);
    if (entries.get(entry.blob) === entry) entries.delete(entry.blob);
  }, objectUrlRevokeDelayMs);
}
