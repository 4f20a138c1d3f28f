import { describe, expect, it } from 'vitest';
import type { AudioPreviewStatus } from './previewClient';
import { previewClockFromStatus, previewClockPosition, type PreviewClock } from './previewClock';

const status = (fields: Partial<AudioPreviewStatus>): AudioPreviewStatus => ({
  owner: 'sounds',
  state: 'playing',
  playing: true,
  position: 1,
  duration: 10,
  rangeStart: 0,
  rangeEnd: 0,
  rate: 1,
  loop: false,
  commandId: 1,
  ...fields,
});

describe('previewClockFromStatus', () => {
  it.each<[string, Partial<AudioPreviewStatus>, Partial<PreviewClock>]>([
    ['a range end of 0 is the duration', { rangeEnd: 0, duration: 8 }, { rangeEnd: 8, rate: 1 }],
    ['a missing range end is the duration', { rangeEnd: undefined as unknown as number, duration: 8 }, { rangeEnd: 8 }],
    ['the range end is never before the range start', { rangeStart: 5, rangeEnd: 3 }, { rangeStart: 5, rangeEnd: 5 }],
    ['negative positions and starts count as 0', { position: -2, rangeStart: -1, rangeEnd: 4 }, { position: 0, rangeStart: 0, rangeEnd: 4 }],
    ['the effective rate wins over the rate', { rate: 2, effectiveRate: 1.5 }, { rate: 1.5 }],
    ['the rate is used without an effective rate, and is at least 0.01', { rate: 0 }, { rate: 0.01 }],
    ['only "playing" plays', { state: 'starting' }, { playing: false }],
  ])('%s', (_name, fields, expected) => {
    expect(previewClockFromStatus(status(fields), 1234)).toMatchObject({ syncedAt: 1234, ...expected });
  });
});

describe('previewClockPosition', () => {
  const clock = (fields: Partial<PreviewClock>): PreviewClock => ({ playing: true, position: 1, rangeStart: 0, rangeEnd: 10, rate: 1, loop: false, syncedAt: 1000, ...fields });
  it.each<[string, Partial<PreviewClock>, number, number]>([
    ['stopped: the position', { playing: false }, 9000, 1],
    ['advances by the rate', { rate: 2 }, 2500, 4],
    ['a clock read before its sync does not go back', {}, 500, 1],
    ['held at the range end', {}, 60_000, 10],
    ['endless without a range end', { rangeEnd: 0 }, 60_000, 60],
    ['wraps inside a loop', { loop: true, rangeStart: 2, rangeEnd: 4, position: 3 }, 4000, 2],
  ])('%s', (_name, fields, now, expected) => {
    expect(previewClockPosition(clock(fields), now)).toBeCloseTo(expected, 9);
  });
});
