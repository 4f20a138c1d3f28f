import { describe, expect, it } from 'vitest';
import { formatToolBytes } from './formatToolBytes';

describe('formatToolBytes', () => {
  it.each([
    [undefined, 'en-US', '—'],
    [null, 'en-US', '—'],
    [Number.NaN, 'en-US', '—'],
    [0, 'en-US', '0 MiB'],
    [524288, 'en-US', '0.5 MiB'],
    [1048576, 'en-US', '1 MiB'],
    [1572864, 'en-US', '1.5 MiB'],
    [123456789, 'en-US', '117.7 MiB'],
    [1073741823, 'en-US', '1,024 MiB'],
    [1073741824, 'en-US', '1 GiB'],
    [1610612736, 'en-US', '1.5 GiB'],
    [5 * 1024 ** 4, 'en-US', '5,120 GiB'],
    [1572864, 'de-DE', '1,5 MiB'],
    [1073741823, 'de-DE', '1.024 MiB'],
  ])('%s bytes in %s read %s', (bytes, locale, expected) => {
    expect(formatToolBytes(bytes, locale)).toBe(expected);
  });
});
