import { describe, expect, it } from 'vitest';
import { formatCompactCount } from './formatCompactCount';

describe('formatCompactCount', () => {
  it.each<[unknown, string]>([
    [-5, '0'],
    ['abc', '0'],
    [null, '0'],
    [undefined, '0'],
    [NaN, '0'],
    [Infinity, '0'],
    [0.5, '1'],
    [999, '999'],
    [999.6, '1k'],
    [1000, '1k'],
    [1049, '1k'],
    [1050, '1.1k'],
    [1234, '1.2k'],
    [12345, '12.3k'],
    [99950, '100k'],
    [999_999, '1m'],
    [1_250_000, '1.3m'],
    [2_500_000_000, '2.5b'],
    [10 ** 15, '1000t'],
    ['1500', '1.5k'],
  ])('%j → %s', (value, expected) => {
    expect(formatCompactCount(value)).toBe(expected);
  });
});
