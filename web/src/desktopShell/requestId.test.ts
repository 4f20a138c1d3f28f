import { describe, expect, it } from 'vitest';
import { makeRequestId } from './requestId';

describe('makeRequestId', () => {
  it('uses the platform UUID when there is one', () => {
    expect(makeRequestId({ randomUUID: () => 'b9a4c3e0-0000-4000-8000-000000000001', now: () => 1, random: () => 0.5 })).toBe(
      'b9a4c3e0-0000-4000-8000-000000000001',
    );
    expect(makeRequestId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it.each([
    [0.5, '1700000000123-8'],
    [0.75, '1700000000123-c'],
    [0.0625, '1700000000123-1'],
    [0, '1700000000123-0'],
  ])('falls back to "<ms>-<hex fraction>" (random %s)', (random, expected) => {
    expect(makeRequestId({ now: () => 1_700_000_000_123, random: () => random })).toBe(expected);
  });

  it('writes every fraction digit of a real random number', () => {
    const random = 0.123456789;
    expect(makeRequestId({ now: () => 5, random: () => random })).toBe(`5-${random.toString(16).slice(2)}`);
  });
});
