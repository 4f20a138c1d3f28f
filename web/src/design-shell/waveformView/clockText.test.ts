import { describe, expect, it } from 'vitest';
import { formatClock, formatMinutesSeconds } from './clockText';

describe('formatClock', () => {
  it.each([
    [0, '00:00.00'],
    [-3, '00:00.00'],
    [Number.NaN, '00:00.00'],
    [Number.POSITIVE_INFINITY, '00:00.00'],
    [1.239, '00:01.23'],
    [0.29, '00:00.29'],
    [59.999, '00:59.99'],
    [61.5, '01:01.50'],
    [754.07, '12:34.07'],
  ])('%s s reads %s', (seconds, text) => expect(formatClock(seconds)).toBe(text));
});

describe('formatMinutesSeconds', () => {
  it.each([
    [0, ''],
    [-1, ''],
    [Number.NaN, ''],
    [0.4, '0:00'],
    [5.9, '0:05'],
    [65, '1:05'],
    [3600, '60:00'],
  ])('%s s reads "%s"', (seconds, text) => expect(formatMinutesSeconds(seconds)).toBe(text));
});
