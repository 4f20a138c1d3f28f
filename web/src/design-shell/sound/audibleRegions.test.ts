import { describe, expect, it } from 'vitest';
import {
  adjacentAudibleRegion,
  audibleRegionAt,
  dbToGain,
  detectAudibleRegions,
  reversePeaksInRegions,
  waveformPointsForDuration,
  type AudibleRegion,
  type AudibleRegionOptions,
} from './audibleRegions';

const region = (kind: AudibleRegion['kind'], startSeconds: number, endSeconds: number, startPercent: number, endPercent: number): AudibleRegion => ({
  kind,
  startSeconds,
  endSeconds,
  startPercent,
  endPercent,
});

describe('detectAudibleRegions', () => {
  it.each<[string, AudibleRegionOptions, AudibleRegion[]]>([
    [
      '0.125 s points: a short gap between sounds is merged, a short leading or trailing silence stays',
      { channels: [[0, 0.5, 0, 0.5, 0.5, 0.5, 0.5, 0]], duration: 1 },
      [region('silence', 0, 0.125, 0, 12.5), region('sound', 0.125, 0.875, 12.5, 87.5), region('silence', 0.875, 1, 87.5, 100)],
    ],
    [
      'hysteresis: enter at 0.005, stay down to 0.003',
      { channels: [[0.004, 0.006, 0.004, 0.002, 0.004]], duration: 5, minimumSilenceSeconds: 0 },
      [region('silence', 0, 1, 0, 20), region('sound', 1, 3, 20, 60), region('silence', 3, 5, 60, 100)],
    ],
    [
      'an exit threshold that is no number is 0.6 of the enter threshold',
      { channels: [[0.02, 0.007, 0.005]], duration: 3, enterThreshold: 0.01, exitThreshold: Number.NaN, minimumSilenceSeconds: 0 },
      [region('sound', 0, 2, 0, (2 / 3) * 100), region('silence', 2, 3, (2 / 3) * 100, 100)],
    ],
    [
      'a click shorter than the minimum sound becomes silence',
      { channels: [[0, 0, 0.5, 0, 0, 0, 0, 0]], duration: 1, minimumSilenceSeconds: 0, minimumSoundSeconds: 0.2 },
      [region('silence', 0, 1, 0, 100)],
    ],
    [
      'the loudest channel counts, by absolute value, over the longest channel; NaN is silence',
      { channels: [[-0.5, Number.NaN], [0, 0, 0.5]], duration: 3, minimumSilenceSeconds: 0 },
      [region('sound', 0, 1, 0, (1 / 3) * 100), region('silence', 1, 2, (1 / 3) * 100, (2 / 3) * 100), region('sound', 2, 3, (2 / 3) * 100, 100)],
    ],
    ['no duration', { channels: [[0.5]], duration: Number.NaN }, []],
    ['no points', { channels: [[], []], duration: 2 }, []],
  ])('%s', (_name, options, expected) => {
    expect(detectAudibleRegions(options)).toEqual(expected);
  });
});

describe('region navigation', () => {
  const a = region('sound', 1, 3, 10, 30);
  const gap = region('silence', 3, 6, 30, 60);
  const b = region('sound', 6, 10, 60, 100);
  const regions = [region('silence', 0, 1, 0, 10), a, gap, b];

  it.each<[number, number | undefined, AudibleRegion | null]>([
    [20, undefined, a],
    [100, undefined, b],
    [30, undefined, a],
    [40, 5, null],
    [45, 15, a],
    [50, 15, b],
    [5, 5, a],
    [-10, 10, a],
  ])('audibleRegionAt(%s, tolerance %s)', (percent, tolerance, expected) => {
    expect(audibleRegionAt(regions, percent, tolerance)).toBe(expected);
  });

  it.each<[number, number, AudibleRegion | null]>([
    [10, 1, b],
    [70, 1, a],
    [0, 1, a],
    [70, -1, a],
    [20, -1, b],
    [45, -1, a],
  ])('adjacentAudibleRegion(%s, direction %s)', (percent, direction, expected) => {
    expect(adjacentAudibleRegion(regions, percent, direction)).toBe(expected);
  });

  it('has no adjacent region without sounds', () => {
    expect(adjacentAudibleRegion([gap], 50, 1)).toBeNull();
  });

  it('reverses the peaks of sound regions only', () => {
    const peaks = [1, 2, 3, 4, 5, 6, 7, 8];
    expect([...reversePeaksInRegions(peaks, [region('silence', 0, 1, 0, 25), region('sound', 1, 3, 25, 75), region('silence', 3, 4, 75, 100)])]).toEqual([1, 2, 6, 5, 4, 3, 7, 8]);
    expect(peaks).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });
});

describe('level and point helpers', () => {
  it.each<[number, number]>([
    [0, 1],
    [-20, 0.1],
    [6, 1],
    [-200, 1e-6],
    [Number.NaN, 10 ** (-46 / 20)],
  ])('dbToGain(%s)', (db, gain) => expect(dbToGain(db)).toBeCloseTo(gain, 12));

  it.each<[number, number]>([
    [10, 1200],
    [30, 1500],
    [100, 5000],
    [3600, 20000],
    [-5, 1200],
    [Number.NaN, 1200],
  ])('waveformPointsForDuration(%s) = %s', (seconds, points) => expect(waveformPointsForDuration(seconds)).toBe(points));
});
