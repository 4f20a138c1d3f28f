import { describe, expect, it } from 'vitest';
import { rulerStep, rulerTicks } from './rulerTicks';

const seconds = (d: number) => rulerTicks(d).map((tick) => tick.seconds);

describe('ruler ticks', () => {
  it.each<[number, number[]]>([
    [9, [0, 2.5, 5, 7.5, 9]],
    [8.5, [0, 2.5, 5, 8.5]],
    [1, [0, 0.25, 0.5, 0.75, 1]],
    [60, [0, 20, 40, 60]],
    [0.02, [0, 0.01, 0.02]],
    [0.003, [0.003]],
  ])('a sound of %s s', (duration, expected) => {
    const ticks = seconds(duration);
    expect(ticks).toHaveLength(expected.length);
    ticks.forEach((tick, i) => expect(tick).toBeCloseTo(expected[i] ?? Number.NaN, 9));
  });

  it('labels the ticks with the clock, places them in percent and marks the edges', () => {
    expect(rulerTicks(8.5).map(({ label, percent, edge }) => [label, Math.round(percent * 100) / 100, edge])).toEqual([
      ['00:00.00', 0, 'start'],
      ['00:02.50', 29.41, 'middle'],
      ['00:05.00', 58.82, 'middle'],
      ['00:08.50', 100, 'end'],
    ]);
  });

  it.each([0, -3, Number.NaN])('one tick at the start for a duration of %s', (duration) => {
    expect(rulerTicks(duration)).toEqual([{ seconds: 0, percent: 0, label: '00:00.00', edge: 'start' }]);
  });

  it.each<[number, number]>([
    [0.01, 0.01],
    [0.3, 0.5],
    [2.25, 2.5],
    [3, 5],
    [7, 10],
    [20, 20],
  ])('the step for %s is %s', (x, step) => {
    expect(rulerStep(x)).toBeCloseTo(step, 12);
  });
});
