import { describe, expect, it } from 'vitest';
import { catalogFromTable } from '../loadUcsTable';
import { entries, version } from '../../ucs_v8_2_1';
import { catalogFromAnswer, facetCounts, filterUcsCatalog, ucsCategorySymbol } from './ucsCatalog';

const table = catalogFromTable({ version, entries });
const shown = (query: string) => filterUcsCatalog(table.categories, query).map((category) => [category.name, category.subcategories.map((sub) => sub.name)]);

describe('UCS catalog search', () => {
  it('shows every category for an empty or blank query', () => {
    expect(filterUcsCatalog(table.categories, '  ')).toHaveLength(82);
  });

  it('finds the categories whose subcategory synonyms mention a word, with only those subcategories', () => {
    const found = filterUcsCatalog(table.categories, 'Whoosh');
    const mentions = (fields: readonly string[]) => fields.some((field) => field.toLowerCase().includes('whoosh'));
    // Every category that mentions the word somewhere is shown, with exactly the subcategories that do.
    const expected = table.categories
      .map((category) => [category.name, category.subcategories.filter((sub) => mentions([sub.name, sub.explanation, ...sub.synonyms])).map((sub) => sub.name)] as const)
      .filter(([, subs]) => subs.length > 0);
    expect(found.map((category) => [category.name, category.subcategories.map((sub) => sub.name)])).toEqual(expected);
    expect(expected.length).toBeGreaterThan(1);
    expect(found.some((category) => category.subcategories.length < (table.categories.find((c) => c.name === category.name)?.subcategories.length ?? 0))).toBe(true);
  });

  it.each([
    ['DOORWood', [['DOORS', ['WOOD']]]],
    ['doorwood', [['DOORS', ['WOOD']]]],
    ['螺旋桨', [['AIRCRAFT', ['PROP']]]],
    ['zzzz', []],
  ])('searching %s shows %j', (query, expected) => {
    expect(shown(query)).toEqual(expected);
  });

  it('shows a category whole when its name or Chinese label matches', () => {
    const doors = table.categories.find((c) => c.name === 'DOORS');
    expect(shown('门').find(([name]) => name === 'DOORS')).toEqual(['DOORS', doors?.subcategories.map((s) => s.name)]);
    expect(shown('ALARMS')).toContainEqual(['ALARMS', table.categories.find((c) => c.name === 'ALARMS')?.subcategories.map((s) => s.name)]);
  });
});

describe('UCS catalog answers and counts', () => {
  it('reads the sidecar catalog, also with catShort, and refuses an answer without categories', () => {
    expect(catalogFromAnswer({ version: '8.2.1', categories: [{ name: 'AIR', subcategories: [{ name: 'BLOW', catid: 'AIRBlow', catShort: 'AIR', synonyms: ['Puff', 3] }] }] })).toEqual({
      version: '8.2.1',
      categories: [{ name: 'AIR', explanation: '', subcategories: [{ name: 'BLOW', catid: 'AIRBlow', cat_short: 'AIR', explanation: '', synonyms: ['Puff'] }] }],
    });
    expect(catalogFromAnswer({ categories: [] })).toBeNull();
    expect(catalogFromAnswer(null)).toBeNull();
  });

  it('keys counts by the lower-cased trimmed value and reads negative counts as 0', () => {
    const counts = facetCounts({ values: [{ value: ' DOORWood ', count: 3 }, { value: 'RAIN', count: -2 }] });
    expect([...counts]).toEqual([
      ['doorwood', 3],
      ['rain', 0],
    ]);
  });

  it.each([
    ['DIRT & SAND', 'DI'],
    ['AIR', 'AI'],
    ['USER INTERFACE', 'US'],
  ])('the symbol of %s is %s', (name, symbol) => {
    expect(ucsCategorySymbol(name)).toBe(symbol);
  });
});
