import { describe, expect, it, vi } from 'vitest';
import { catalogFromTable, createUcsTableLoader, loadUcsTable } from './loadUcsTable';

const row = (category: string, subcategory: string) => ({
  category,
  subcategory,
  catid: `${category.slice(0, 3)}${subcategory}`,
  cat_short: category.slice(0, 3),
  explanation: `${subcategory} sounds`,
  synonyms: ['one', 'two'],
});

describe('UCS table loading', () => {
  it('groups rows by category in order of first appearance, with empty category explanations', () => {
    const catalog = catalogFromTable({ version: '8.2.1', entries: [row('AIR', 'BLOW'), row('BELLS', 'GONG'), row('AIR', 'HISS')] });
    expect(catalog).toEqual({
      version: '8.2.1',
      categories: [
        {
          name: 'AIR',
          explanation: '',
          subcategories: [
            { name: 'BLOW', catid: 'AIRBLOW', cat_short: 'AIR', explanation: 'BLOW sounds', synonyms: ['one', 'two'] },
            { name: 'HISS', catid: 'AIRHISS', cat_short: 'AIR', explanation: 'HISS sounds', synonyms: ['one', 'two'] },
          ],
        },
        { name: 'BELLS', explanation: '', subcategories: [{ name: 'GONG', catid: 'BELGONG', cat_short: 'BEL', explanation: 'GONG sounds', synonyms: ['one', 'two'] }] },
      ],
    });
  });

  it('fetches the table once and shares the load', async () => {
    const load = vi.fn(async () => ({ default: { version: '8.2.1', entries: [row('AIR', 'BLOW')] } }));
    const loadTable = createUcsTableLoader(load);
    const first = loadTable();
    expect(loadTable()).toBe(first);
    expect((await first).categories.map((c) => c.name)).toEqual(['AIR']);
    expect(loadTable()).toBe(first);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('tries again after a failed load', async () => {
    const load = vi
      .fn<() => Promise<{ default: { version: string; entries: ReturnType<typeof row>[] } }>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue({ default: { version: '8.2.1', entries: [] } });
    const loadTable = createUcsTableLoader(load);
    await expect(loadTable()).rejects.toThrow('offline');
    await expect(loadTable()).resolves.toEqual({ version: '8.2.1', categories: [] });
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('builds the shipped table into 82 categories of 753 subcategories', async () => {
    const catalog = await loadUcsTable();
    expect(catalog.version).toBe('8.2.1');
    expect(catalog.categories).toHaveLength(82);
    expect(catalog.categories.reduce((sum, c) => sum + c.subcategories.length, 0)).toBe(753);
    expect(catalog.categories[0]?.subcategories[0]).toMatchObject({ name: 'BLOW', catid: 'AIRBlow', cat_short: 'AIR' });
  });
});
