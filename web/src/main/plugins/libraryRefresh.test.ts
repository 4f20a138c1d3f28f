import { describe, expect, it } from 'vitest';
import { loadOnActivation, updateKnownPlugins } from './libraryRefresh';

describe('library refresh', () => {
  it.each([
    [null, 0, false, 'now'],
    [0, 59_999, false, 'none'],
    [0, 60_000, false, 'soon'],
    [null, 0, true, 'none'],
  ] as const)('last success %s, now %s, loading %s → %s', (last, now, loading, load) => expect(loadOnActivation(last, now, loading)).toBe(load));

  it('marks nothing new without a stored list, then marks builds that appear', () => {
    const first = updateKnownPlugins(null, ['a', 'b'], []);
    expect(first).toEqual({ known: ['a', 'b'], newIds: [] });
    const second = updateKnownPlugins(first.known, ['a', 'b', 'c', 'd'], first.newIds);
    expect(second.newIds).toEqual(['c', 'd']);
    expect(updateKnownPlugins(second.known, ['a', 'c'], second.newIds).newIds).toEqual(['c']);
  });
});
