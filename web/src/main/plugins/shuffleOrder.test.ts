import { describe, expect, it } from 'vitest';
import { applyShuffle, drawShuffle } from './shuffleOrder';

const items = (ids: string[]) => ids.map((id) => ({ id }));
const sequence = (values: number[]) => () => values.shift() ?? 0;

describe('shuffle', () => {
  it('draws a permutation of every id', () => {
    const order = drawShuffle(['a', 'b', 'c', 'd'], sequence([0, 0, 0]));
    expect([...order.keys()].sort()).toEqual(['a', 'b', 'c', 'd']);
    expect(applyShuffle(items(['a', 'b', 'c', 'd']), order).map((item) => item.id)).toEqual(['b', 'c', 'd', 'a']);
  });

  it('keeps the shuffled relative order when the search narrows the results, new results last', () => {
    const order = drawShuffle(['a', 'b', 'c', 'd'], sequence([0, 0, 0]));
    expect(applyShuffle(items(['a', 'c', 'd', 'e']), order).map((item) => item.id)).toEqual(['c', 'd', 'a', 'e']);
  });

  it('keeps catalogue order without a shuffle', () => {
    expect(applyShuffle(items(['b', 'a']), null).map((item) => item.id)).toEqual(['b', 'a']);
  });
});
