import { describe, expect, it } from 'vitest';
import { chainLimit, dropIndex, insertIntoChain, moveInChain, withRecent } from './effectChain';

describe('effect chain', () => {
  const full = Array.from({ length: chainLimit }, (_, i) => `p${i}`);

  it.each([
    ['adds at the end', ['a'], 'b', undefined, { chain: ['a', 'b'] }],
    ['adds a repeat at a position', ['a', 'b'], 'a', 1, { chain: ['a', 'a', 'b'] }],
    ['refuses the 129th entry', full, 'x', 0, { refused: 'full' }],
  ])('%s', (_, chain, id, position, change) => expect(insertIntoChain(chain, id, position)).toEqual(change));

  it.each([
    ['forward', ['a', 'b', 'c'], 0, 2, 'a', ['b', 'a', 'c']],
    ['to the end', ['a', 'b', 'c'], 0, 3, 'a', ['b', 'c', 'a']],
    ['backward', ['a', 'b', 'c'], 2, 0, 'c', ['c', 'a', 'b']],
    ['out of range', ['a', 'b'], 0, 5, 'a', ['a', 'b']],
    ['a place that changed', ['a', 'b'], 0, 2, 'b', ['a', 'b']],
  ])('moves %s', (_, chain, from, to, id, moved) => expect(moveInChain(chain, from, to, id)).toEqual(moved));

  it('still moves entries inside a full chain', () => {
    expect(moveInChain(full, 0, chainLimit, 'p0').at(-1)).toBe('p0');
  });

  it('puts inserted builds first in the recent list, at most 100', () => {
    const recent = Array.from({ length: 100 }, (_, i) => `r${i}`);
    const next = withRecent(recent, ['r5', 'n', 'n']);
    expect(next.slice(0, 3)).toEqual(['r5', 'n', 'r0']);
    expect(next).toHaveLength(100);
    expect(new Set(next).size).toBe(100);
  });

  it('drops before the first entry whose centre is right of the pointer', () => {
    expect(dropIndex([50, 150, 250], 10)).toBe(0);
    expect(dropIndex([50, 150, 250], 160)).toBe(2);
    expect(dropIndex([50, 150, 250], 900)).toBe(3);
  });
});
