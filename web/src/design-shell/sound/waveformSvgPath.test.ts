import { describe, expect, it } from 'vitest';
import { waveformSvgPath } from './waveformSvgPath';

describe('waveformSvgPath', () => {
  it.each<[string, number[], [number?, number?, number?], string]>([
    ['no peaks', [], [], ''],
    [
      'two buckets, each point at its loudest value',
      [0.5, 1, 0.25, 0],
      [50, 40, 2],
      'M0.00 10.00 L375.00 10.00 L625.00 40.00 L1000.00 40.00 L1000.00 60.00 L625.00 60.00 L375.00 90.00 L0.00 90.00 Z',
    ],
    [
      'a tie puts the point at the mean position of the loudest values',
      [0.5, 0.5, 0.25, 0.25],
      [undefined, undefined, 1],
      'M0.00 28.00 L250.00 28.00 L1000.00 28.00 L1000.00 72.00 L250.00 72.00 L0.00 72.00 Z',
    ],
    [
      'silence, negative values and NaN are drawn at the minimum height',
      [0, -1, Number.NaN],
      [],
      'M0.00 49.74 L166.67 49.74 L500.00 49.74 L833.33 49.74 L1000.00 49.74 L1000.00 50.26 L833.33 50.26 L500.00 50.26 L166.67 50.26 L0.00 50.26 Z',
    ],
    [
      'peaks above 1 are clipped; no more buckets than points',
      [4],
      [50, 10, 1200],
      'M0.00 40.00 L500.00 40.00 L1000.00 40.00 L1000.00 60.00 L500.00 60.00 L0.00 60.00 Z',
    ],
  ])('%s', (_name, peaks, [centre, half, maxPoints], path) => {
    expect(waveformSvgPath(peaks, centre, half, maxPoints)).toBe(path);
  });
});
