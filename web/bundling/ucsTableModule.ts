// Generates the rows of the UCS 8.2.1 table module at build time from the repository's copy of the
// published CSV (data/ucs), so the pages ship the rows as script data and never parse CSV. The rows
// ship as columns, one text per column with a line per row: like values stand together, which
// compresses a good deal better than the same rows written as objects.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';
import type { UcsEntry } from '../src/ucs_v8_2_1/ucsEntry.ts';
import { parseCsv } from './parseCsv.ts';

/** The import that the table module makes to get its rows. */
export const ucsEntriesModuleId = 'virtual:ucs-v8.2.1-entries';
const resolvedModuleId = `\0${ucsEntriesModuleId}`;

/** The table the module is generated from. */
export const ucsTableCsvPath = (webRoot: string): string => resolve(webRoot, '../data/ucs/UCS_v8.2.1_Full_List.csv');

/** Every subcategory row of the CSV text (header left out; synonyms split at commas and trimmed). */
export function ucsEntriesFromCsv(text: string): UcsEntry[] {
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

/** What separates the rows in a column text, and the synonyms of one row. */
const rowSeparator = '\n';
const synonymSeparator = ',';

/** Refuses a value that would split wrongly when the module reads its columns back. */
function checkedField(value: string, row: number, column: string, separator = rowSeparator): string {
  if (value.includes(rowSeparator) || value.includes(separator)) {
    throw new Error(`UCS table row ${row + 1}: the ${column} ${JSON.stringify(value)} holds a column separator`);
  }
  return value;
}

/** A row's synonyms as one text; an empty synonym could not be told from an empty list. */
function synonymsField(entry: UcsEntry, row: number): string {
  if (entry.synonyms.includes('')) throw new Error(`UCS table row ${row + 1}: an empty synonym`);
  return entry.synonyms.map((synonym) => checkedField(synonym, row, 'synonym', synonymSeparator)).join(synonymSeparator);
}

/**
 * The source of the entries module: the rows as six column texts, and the code that puts them back
 * together into the same rows when the module loads. The CatID column holds what follows the short name.
 */
export function ucsEntriesModuleSource(entries: readonly UcsEntry[]): string {
  const column = (name: string, field: (entry: UcsEntry, row: number) => string) =>
    `const ${name} = columnOf(${JSON.stringify(entries.map(field).join(rowSeparator))});`;
  return [
    '// Generated at build time from data/ucs/UCS_v8.2.1_Full_List.csv: a text per column, a line per row.',
    `const columnOf = (text) => text.split(${JSON.stringify(rowSeparator)});`,
    column('category', (entry, row) => checkedField(entry.category, row, 'category')),
    column('subcategory', (entry, row) => checkedField(entry.subcategory, row, 'subcategory')),
    column('catShort', (entry, row) => checkedField(entry.cat_short, row, 'short name')),
    column('catidRest', (entry, row) => {
      if (!entry.catid.startsWith(entry.cat_short)) throw new Error(`UCS table row ${row + 1}: the CatID ${entry.catid} does not begin with ${entry.cat_short}`);
      return checkedField(entry.catid.slice(entry.cat_short.length), row, 'CatID');
    }),
    column('explanation', (entry, row) => checkedField(entry.explanation, row, 'explanation')),
    column('synonyms', synonymsField),
    `export default Array.from({ length: ${entries.length} }, (_, row) => ({`,
    '  category: category[row],',
    '  subcategory: subcategory[row],',
    '  catid: catShort[row] + catidRest[row],',
    '  cat_short: catShort[row],',
    '  explanation: explanation[row],',
    `  synonyms: synonyms[row] === '' ? [] : synonyms[row].split(${JSON.stringify(synonymSeparator)}),`,
    '}));',
    '',
  ].join('\n');
}

export function ucsTableModule(webRoot: string): Plugin {
  const csvPath = ucsTableCsvPath(webRoot);
  return {
    name: 'quillarby-ucs-table-module',
    resolveId(source) {
      return source === ucsEntriesModuleId ? resolvedModuleId : null;
    },
    load(id) {
      if (id !== resolvedModuleId) return null;
      this.addWatchFile(csvPath);
      return ucsEntriesModuleSource(ucsEntriesFromCsv(readFileSync(csvPath, 'utf8')));
    },
  };
}
