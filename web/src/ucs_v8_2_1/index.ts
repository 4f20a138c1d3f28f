// The UCS 8.2.1 category table, shipped as the published CSV and parsed once on first use.
import tableCsv from './UCS_v8.2.1_Full_List.csv?raw';

export interface UcsRow {
  category: string;
  subCategory: string;
  catId: string;
  catShort: string;
  explanations: string;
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

function rowsFromCsv(text: string): UcsRow[] {
  const [, ...records] = parseCsv(text.replace(/^\uFEFF/, ''));
  return records
    .filter((fields) => fields.length >= 6)
    .map(([category = '', subCategory = '', catId = '', catShort = '', explanations = '', synonyms = '']) => ({
      category,
      subCategory,
      catId,
      catShort,
      explanations,
      synonyms: synonyms
        .split(',')
        .map((s) => s.trim())
        .filter((s) => s !== ''),
    }));
}

let cached: UcsRow[] | undefined;

/** Every subcategory row of the table, in the standard's order. */
export function ucsRows(): UcsRow[] {
  cached ??= rowsFromCsv(tableCsv);
  return cached;
}
