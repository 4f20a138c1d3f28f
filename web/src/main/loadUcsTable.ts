// The UCS category table as the library modules use it. The table is a script of its own, fetched
// the first time a page asks for the UCS categories; every later call shares that load.

export interface UcsSubcategory {
  name: string;
  catid: string;
  /** The category's short name; a catalog from the sidecar may spell it `catShort`. */
  cat_short?: string;
  catShort?: string;
  explanation: string;
  synonyms: string[];
}

export interface UcsCategory {
  name: string;
  explanation: string;
  subcategories: UcsSubcategory[];
}

export interface UcsCatalog {
  version: string;
  categories: UcsCategory[];
}

interface UcsTableRow {
  category: string;
  subcategory: string;
  catid: string;
  cat_short: string;
  explanation: string;
  synonyms: readonly string[];
}

/** Groups the table's rows by category, in order of first appearance; each row is one subcategory. */
export function catalogFromTable(table: { version: string; entries: readonly UcsTableRow[] }): UcsCatalog {
  const byName = new Map<string, UcsCategory>();
  for (const row of table.entries) {
    let category = byName.get(row.category);
    if (!category) {
      category = { name: row.category, explanation: '', subcategories: [] };
      byName.set(row.category, category);
    }
    category.subcategories.push({
      name: row.subcategory,
      catid: row.catid,
      cat_short: row.cat_short,
      explanation: row.explanation,
      synonyms: [...row.synonyms],
    });
  }
  return { version: table.version, categories: [...byName.values()] };
}

type UcsTableModule = { default: { version: string; entries: readonly UcsTableRow[] } };

/** A loader that runs `load` once and shares its promise; a failed load is forgotten so that the next call tries again. */
export function createUcsTableLoader(load: () => Promise<UcsTableModule>): () => Promise<UcsCatalog> {
  let pending: Promise<UcsCatalog> | undefined;
  return () => {
    if (!pending) {
      const attempt = load().then((module) => catalogFromTable(module.default));
      pending = attempt;
      attempt.catch(() => {
        if (pending === attempt) pending = undefined;
      });
    }
    return pending;
  };
}

/** The UCS 8.2.1 table's catalog, from the table's own script. */
export const loadUcsTable = createUcsTableLoader(() => import('../ucs_v8_2_1'));
