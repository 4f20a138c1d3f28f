import { describe, expect, it } from 'vitest';
import { createPreviewCommandCounter, nextPreviewCommandId, type PreviewCommandSlot } from './previewCommandId';

describe('preview command ids', () => {
  it.each<[string, number[], number[]]>([
    ['two commands in one millisecond differ by 1', [5000, 5000], [5_000_001, 5_000_002]],
    ['ids follow the clock', [5000, 5002], [5_000_001, 5_002_000]],
    ['a clock that goes back never repeats an id', [5003, 4000, 4000], [5_003_000, 5_003_001, 5_003_002]],
    ['fractional milliseconds are cut to whole ones', [5000.9], [5_000_001]],
  ])('%s', (_name, clockReadings, expected) => {
    const readings = [...clockReadings];
    const next = createPreviewCommandCounter(5000, () => readings.shift() ?? Number.NaN);
    const slot: PreviewCommandSlot = { current: 0 };
    const ids = clockReadings.map(() => next(slot));
    expect(ids).toEqual(expected);
    expect(slot.current).toBe(expected[expected.length - 1]);
  });

  it('shares one page counter between owners, each keeping its own last id', () => {
    const sounds: PreviewCommandSlot = { current: 0 };
    const projects: PreviewCommandSlot = { current: 0 };
    const first = nextPreviewCommandId(sounds);
    const second = nextPreviewCommandId(projects);
    expect(second).toBeGreaterThan(first);
    expect([sounds.current, projects.current]).toEqual([first, second]);
    expect(first).toBeGreaterThanOrEqual(Date.now() * 1000 - 60_000_000);
  });
});
