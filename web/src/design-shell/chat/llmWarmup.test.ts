import { describe, expect, it } from 'vitest';
import { createWarmupThrottle } from './llmWarmup';

/** A throttle on a clock the test sets, whose warm-ups finish when the test says. */
function harness() {
  let time = 0;
  const finishers: Array<(failure?: Error) => void> = [];
  const throttle = createWarmupThrottle(
    () =>
      new Promise<void>((resolve, reject) => {
        finishers.push((failure) => (failure ? reject(failure) : resolve()));
      }),
    () => time,
  );
  return {
    throttle,
    starts: () => finishers.length,
    at: (ms: number) => {
      time = ms;
    },
    finish: async (failure?: Error) => {
      finishers[finishers.length - 1]?.(failure);
      await Promise.resolve();
      await Promise.resolve();
    },
  };
}

describe('warm-up throttle', () => {
  it('joins the warm-up in flight', async () => {
    const h = harness();
    const first = h.throttle.request();
    h.at(5000);
    const second = h.throttle.request();
    expect(second).toBe(first);
    expect(h.starts()).toBe(1);
    await h.finish();
    await expect(second).resolves.toBeUndefined();
  });

  it.each([
    [10000, 1],
    [59999, 1],
    [60000, 2],
    [61000, 2],
  ])('a request %i ms after the first start makes %i warm-up(s) in all', async (later, starts) => {
    const h = harness();
    const first = h.throttle.request();
    await h.finish();
    await first;
    h.at(later);
    await Promise.race([h.throttle.request(), Promise.resolve('pending')]);
    expect(h.starts()).toBe(starts);
  });

  it('resolves a skipped request at once and swallows a failed warm-up', async () => {
    const h = harness();
    const first = h.throttle.request();
    await h.finish(new Error('model offline'));
    await expect(first).resolves.toBeUndefined();
    h.at(1000);
    await expect(h.throttle.request()).resolves.toBeUndefined();
    expect(h.starts()).toBe(1);
  });

  it('counts the minute from the start, not the end, of the previous warm-up', async () => {
    const h = harness();
    const first = h.throttle.request();
    h.at(59000);
    await h.finish();
    await first;
    h.at(60000);
    void h.throttle.request();
    expect(h.starts()).toBe(2);
  });
});
