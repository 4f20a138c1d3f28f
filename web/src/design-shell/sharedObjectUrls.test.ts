import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { acquireObjectUrl, objectUrlRevokeDelayMs, releaseObjectUrl, shareObjectUrl } from './sharedObjectUrls';

describe('shared object URLs', () => {
  let made = 0;
  const revoked: string[] = [];
  beforeEach(() => {
    vi.useFakeTimers();
    made = 0;
    revoked.length = 0;
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:test/${++made}`);
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url: string) => void revoked.push(url));
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('makes one URL per Blob for every view and revokes it 60 s after the last one let go', () => {
    const blob = new Blob(['x']);
    const first = acquireObjectUrl(blob);
    const second = shareObjectUrl(blob);
    expect(second).toBe(first);
    expect(first.refs).toBe(2);
    releaseObjectUrl(first);
    releaseObjectUrl(second);
    releaseObjectUrl(second);
    expect(first.refs).toBe(0);
    vi.advanceTimersByTime(objectUrlRevokeDelayMs - 1);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:test/1']);
    // A later view gets a fresh URL.
    expect(acquireObjectUrl(blob).url).toBe('blob:test/2');
  });

  it('keeps the URL when a view takes it again before the revoke', () => {
    const blob = new Blob(['y']);
    const entry = acquireObjectUrl(blob);
    entry.decoded = true;
    releaseObjectUrl(entry);
    vi.advanceTimersByTime(30_000);
    const again = acquireObjectUrl(blob);
    vi.advanceTimersByTime(objectUrlRevokeDelayMs * 2);
    expect(again).toBe(entry);
    expect(again.decoded).toBe(true);
    expect(revoked).toEqual([]);
    expect(made).toBe(1);
  });
});
