// The UCS 8.2.1 category table, shipped as the published CSV. The pages load this module on demand
// (it is a script of its own), so the table is parsed when it is first asked for.
import tableCsv from './UCS_v8.2.1_Full_List.csv?raw';
import { parseCsv } from './parseCsv';

/** One subcategory row of the table, with the standard's columns. */
export interface UcsEntry {
  category: string;
  subcategory: string;
  catid: string;
  cat_short: string;
  explanation: string;
  synonyms: string[];
}

function entriesFromCsv(text: string): UcsEntry[] {
  const [, ...records] = parseCsv(text.replace(/^\uFEFF/, ''));
  return records
    .filter((fields) => fields.length >= 6)
    .map(([category = '', subcategory = '', catid = '', cat_short = '', explanation = '', synonyms = '']) => ({
      category,
      subcategory,
      catid,
      cat_short,
      explanation,
      synonyms: synonyms
        .split(',')
        .map((s) => s.trim())
        .filter((s) => s !== ''),
    }));
}

export const version = '8.2.1';

/** Every subcategory row of the table, in the standard's order. */
export const entries: readonly UcsEntry[] = entriesFromCsv(tableCsv);

export default { version, entries };
