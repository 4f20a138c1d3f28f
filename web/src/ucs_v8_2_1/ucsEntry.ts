/** One subcategory row of the UCS table, with the standard's columns. */
export interface UcsEntry {
  category: string;
  subcategory: string;
  catid: string;
  cat_short: string;
  explanation: string;
  synonyms: string[];
}
