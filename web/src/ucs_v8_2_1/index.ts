// The UCS 8.2.1 category table, shipped as the published CSV. The pages load this module on demand
// (it is a script of its own), so the table is parsed when it is first asked for.
import tableCsv from './UCS_v8.2.1_Full_List.csv?raw';

/** One subcategory row of the table, with the standard's columns. */
export interface UcsEntry {
  category: string;
  subcategory: string;
  catid: string;
  cat_short: string;
  explanation: string;
  synonyms: string[];
}

/** Splits RFC 4180 CSV text into records of fields (quoted fields may hold commas, quotes, newlines). */
export function parseCsv(text: string): string[][] {
  const records: string[][] = [];
  let field = '';
  let record: string[] = [];
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i += 1;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      record.push(field);
      field = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i += 1;
      record.push(field);
      records.push(record);
      record = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (field !== '' || record.length > 0) {
    record.push(field);
    records.push(record);
  }
  return records;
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
