// The UCS 8.2.1 category table. Its rows are generated at build time from the published CSV; the
// pages load this module on demand (it is a script of its own).
import generatedEntries from 'virtual:ucs-v8.2.1-entries';
import type { UcsEntry } from './ucsEntry';

export type { UcsEntry } from './ucsEntry';

export const version = '8.2.1';

/** Every subcategory row of the table, in the standard's order. */
export const entries: readonly UcsEntry[] = generatedEntries;

export default { version, entries };
