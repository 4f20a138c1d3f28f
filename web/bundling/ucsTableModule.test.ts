// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { UcsEntry } from '../src/ucs_v8_2_1/ucsEntry';
import { ucsEntriesModuleSource } from './ucsTableModule';

const entry = (fields: Partial<UcsEntry>): UcsEntry => ({
  category: 'AIR',
  subcategory: 'BLOW',
  catid: 'AIRBlow',
  cat_short: 'AIR',
  explanation: 'Steady air blows.',
  synonyms: ['Air', 'Blow'],
  ...fields,
});

/** The rows the generated module gives when it loads. */
async function load(entries: readonly UcsEntry[]): Promise<unknown> {
  const source = ucsEntriesModuleSource(entries);
  return ((await import(`data:text/javascript;base64,${Buffer.from(source).toString('base64')}`)) as { default: unknown }).default;
}

describe('UCS entries module source', () => {
  it('loads back as the same rows', async () => {
    const entries = [
      entry({}),
      entry({ subcategory: 'QUOTE "AND" `TICK` ${X}', explanation: 'Back\\slash, commas; and ñ, 设计 \u2028 too.', synonyms: ['Sauté', "O'Brien"] }),
      entry({ category: 'BEEPS', cat_short: 'BEEP', catid: 'BEEP', explanation: '', synonyms: [] }),
    ];
    expect(await load(entries)).toEqual(entries);
    expect(await load([])).toEqual([]);
  });

  it.each<[string, Partial<UcsEntry>]>([
    ['a line break in a text', { explanation: 'two\nlines' }],
    ['a comma inside a synonym', { synonyms: ['one, two'] }],
    ['an empty synonym', { synonyms: ['Air', ''] }],
    ['a CatID that does not begin with the short name', { catid: 'XAIRBlow' }],
  ])('refuses %s', (_name, fields) => {
    expect(() => ucsEntriesModuleSource([entry({}), entry(fields)])).toThrow(/UCS table row 2/);
  });
});
