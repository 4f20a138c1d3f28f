import { describe, expect, it } from 'vitest';
import table, { entries, version } from './index';
import { parseCsv } from './parseCsv';

describe('UCS 8.2.1 table', () => {
  it('holds the published counts', () => {
    expect(version).toBe('8.2.1');
    expect(table).toEqual({ version, entries });
    expect(entries).toHaveLength(753);
    expect(new Set(entries.map((r) => r.category)).size).toBe(82);
    expect(new Set(entries.map((r) => r.subcategory)).size).toBe(453);
  });

  it('keeps quoted fields, synonyms and restored UTF-8 words', () => {
    const first = entries[0];
    expect(first).toMatchObject({ category: 'AIR', subcategory: 'BLOW', catid: 'AIRBlow', cat_short: 'AIR' });
    expect(first?.explanation).toContain(',');
    expect(first?.synonyms).toContain('Aerosol');
    const all = JSON.stringify(entries);
    expect(all).toContain('Quinceañera');
    expect(all).toContain('Sauté');
  });

  it.each([
    ['a,b\n', [['a', 'b']]],
    ['"x, y","say ""hi"""\r\n', [['x, y', 'say "hi"']]],
    ['"two\nlines",z', [['two\nlines', 'z']]],
    ['a,,\n', [['a', '', '']]],
  ])('parses %j', (text, expected) => {
    expect(parseCsv(text)).toEqual(expected);
  });
});
