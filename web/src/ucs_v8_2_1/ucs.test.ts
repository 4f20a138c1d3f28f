import { describe, expect, it } from 'vitest';
import { parseCsv, ucsRows } from './index';

describe('UCS 8.2.1 table', () => {
  it('holds the published counts', () => {
    const rows = ucsRows();
    expect(rows).toHaveLength(753);
    expect(new Set(rows.map((r) => r.category)).size).toBe(82);
    expect(new Set(rows.map((r) => r.subCategory)).size).toBe(453);
  });

  it('keeps quoted fields, synonyms and restored UTF-8 words', () => {
    const first = ucsRows()[0];
    expect(first).toMatchObject({ category: 'AIR', subCategory: 'BLOW', catId: 'AIRBlow', catShort: 'AIR' });
    expect(first?.explanations).toContain(',');
    expect(first?.synonyms).toContain('Aerosol');
    const all = JSON.stringify(ucsRows());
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
