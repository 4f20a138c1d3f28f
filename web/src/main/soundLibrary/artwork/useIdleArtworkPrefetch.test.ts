import { describe, expect, it } from 'vitest';
import { idlePrefetchCandidates } from './useIdleArtworkPrefetch';

describe('idle prefetch candidates', () => {
  it('takes rows with a positive id and artwork not ruled out, one per image, by id', () => {
    const rows = [
      { id: '9', artworkKey: 'shared', hasArtwork: true },
      { id: '3', artworkKey: 'shared', hasArtwork: null },
      { id: '5', artworkKey: null, hasArtwork: null },
      { id: '4', artworkKey: null, hasArtwork: false },
      { id: '0', artworkKey: null, hasArtwork: true },
      { id: 'x', artworkKey: null, hasArtwork: true },
      { id: '2', artworkKey: 'own', hasArtwork: true },
    ];
    expect(idlePrefetchCandidates(rows)).toEqual([
      { id: 2, artworkKey: 'own' },
      { id: 5, artworkKey: null },
      { id: 9, artworkKey: 'shared' },
    ]);
  });

  it('keeps the first 40', () => {
    const rows = Array.from({ length: 60 }, (_, i) => ({ id: 60 - i, artworkKey: null, hasArtwork: true }));
    const candidates = idlePrefetchCandidates(rows);
    expect(candidates).toHaveLength(40);
    expect(candidates[0]?.id).toBe(21);
  });
});
