import { describe, expect, it } from 'vitest';
import { randomShuffleSeed, shuffleMultiplier, shuffleSoundRows } from './shuffleSoundRows';

const rowsOf = (ids: string[]) => ids.map((id) => ({ id }));
const ids = (rows: Array<{ id: string }>) => rows.map((row) => row.id);

describe('shuffleSoundRows', () => {
  it('draws the multiplier by one xorshift step', () => {
    // 1 → 1 ^ 8192 = 8193 → unchanged by >>> 17 → 8193 ^ 262176 = 270369, already odd.
    expect(shuffleMultiplier(1)).toBe(270369);
    expect(shuffleMultiplier(0)).toBe(shuffleMultiplier(1));
    expect(shuffleMultiplier(0x80000001)).toBe(shuffleMultiplier(1));
  });

  it('orders small ids by (id × r + seed) mod 2147483647', () => {
    // r = 270369 for seed 1: keys 270370, 540739, 811108 — ascending by id here.
    expect(ids(shuffleSoundRows(rowsOf(['3', '1', '2']), 1))).toEqual(['1', '2', '3']);
    // id 7943 gives 7943 × 270369 + 1 = 2147540968 → 57321, below id 1's key.
    expect(ids(shuffleSoundRows(rowsOf(['1', '7943']), 1))).toEqual(['7943', '1']);
  });

  it('gives the same order for the same seed and does not change its input', () => {
    const input = rowsOf(Array.from({ length: 200 }, (_, index) => String(index * 7919 + 3)));
    const copy = [...input];
    const first = shuffleSoundRows(input, 123456789);
    expect(shuffleSoundRows(input, 123456789)).toEqual(first);
    expect(input).toEqual(copy);
    expect(ids(first)).not.toEqual(ids(input));
    expect(ids(shuffleSoundRows(input, 987654321))).not.toEqual(ids(first));
  });

  it('orders colliding keys by id, computed exactly for ids far beyond float precision', () => {
    // 2147483648 and 4294967295 are both 1 modulo 2147483647, so all three keys are equal.
    const shuffled = shuffleSoundRows(rowsOf(['4294967295', '2147483648', '1']), 0x7654321);
    expect(ids(shuffled)).toEqual(['1', '2147483648', '4294967295']);
  });
});

describe('randomShuffleSeed', () => {
  it('stays within 31 bits', () => {
    for (let attempt = 0; attempt < 20; attempt += 1) {
      const seed = randomShuffleSeed();
      expect(Number.isInteger(seed) && seed >= 0 && seed <= 0x7fffffff).toBe(true);
    }
  });
});
