// @vitest-environment node
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parseCsv } from '../../bundling/parseCsv';
import { ucsTableCsvPath } from '../../bundling/ucsTableModule';
import table, { entries, version } from './index';

const csvRecords = () => parseCsv(readFileSync(ucsTableCsvPath(resolve(import.meta.dirname, '../..')), 'utf8').replace(/^\uFEFF/, ''));

describe('UCS 8.2.1 table module', () => {
  it('holds exactly the rows and fields of the repository copy of the published CSV', () => {
    const [header, ...rows] = csvRecords();
    expect(header).toEqual(['Category', 'SubCategory', 'CatID', 'CatShort', 'Explanations', 'Synonyms - Comma Separated']);
    expect(entries).toHaveLength(rows.length);
    entries.forEach((entry, index) => {
      const row = rows[index] ?? [];
      expect(row).toHaveLength(6);
      expect([entry.category, entry.subcategory, entry.catid, entry.cat_short, entry.explanation]).toEqual(row.slice(0, 5));
      // The synonyms field is the list with its separators, whatever spaces surround them.
      expect(entry.synonyms.join(',')).toBe((row[5] ?? '').replace(/\s*,\s*/g, ',').trim());
    });
  });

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
});
