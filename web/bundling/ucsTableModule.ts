// Generates the rows of the UCS 8.2.1 table module at build time from the repository's copy of the
// published CSV (data/ucs), so the pages ship the rows as script data and never parse CSV.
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
      const entries = ucsEntriesFromCsv(readFileSync(csvPath, 'utf8'));
      return `// Generated at build time from data/ucs/UCS_v8.2.1_Full_List.csv.\nexport default ${JSON.stringify(entries)};\n`;
    },
  };
}
