// The UCS catalog the browser shows: the sidecar's answer read defensively, the search over it and
// the counts of the facet answers.
import type { UcsCatalog, UcsCategory, UcsSubcategory } from '../loadUcsTable';
import type { SoundFacetsAnswer } from '../soundLibrary/soundLibraryTypes';
import { ucsCategoryLabel, ucsSubcategoryLabel } from './ucsLabels';

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

function subcategoryOf(value: unknown): UcsSubcategory | null {
  if (!isRecord(value) || typeof value.name !== 'string') return null;
  const shortName = text(value.cat_short) || text(value.catShort);
  return {
    name: value.name,
    catid: text(value.catid),
    cat_short: shortName,
    explanation: text(value.explanation),
    synonyms: Array.isArray(value.synonyms) ? value.synonyms.filter((s): s is string => typeof s === 'string') : [],
  };
}

/** The sidecar's catalog, or null when the answer holds no categories. */
export function catalogFromAnswer(answer: unknown): UcsCatalog | null {
  if (!isRecord(answer) || !Array.isArray(answer.categories)) return null;
  const categories: UcsCategory[] = [];
  for (const value of answer.categories) {
    if (!isRecord(value) || typeof value.name !== 'string') continue;
    const subcategories = Array.isArray(value.subcategories) ? value.subcategories.map(subcategoryOf).filter((s): s is UcsSubcategory => s !== null) : [];
    categories.push({ name: value.name, explanation: text(value.explanation), subcategories });
  }
  return categories.length > 0 ? { version: text(answer.version), categories } : null;
}

const contains = (haystack: string, needle: string) => haystack.toLocaleLowerCase().includes(needle);

/**
 * The categories a search shows: a category whose name, Chinese label or explanation holds the
 * query whole, otherwise only its subcategories that match; an empty query shows everything.
 */
export function filterUcsCatalog(categories: readonly UcsCategory[], query: string): UcsCategory[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [...categories];
  const shown: UcsCategory[] = [];
  for (const category of categories) {
    if ([category.name, ucsCategoryLabel(category.name, 'zh'), category.explanation].some((field) => contains(field, needle))) {
      shown.push(category);
      continue;
    }
    const subcategories = category.subcategories.filter((sub) =>
      [sub.name, ucsSubcategoryLabel(category.name, sub.name, 'zh'), sub.catid, sub.cat_short ?? sub.catShort ?? '', sub.explanation, ...sub.synonyms].some((field) => contains(field, needle)),
    );
    if (subcategories.length > 0) shown.push({ ...category, subcategories });
  }
  return shown;
}

/** Facet counts by lower-cased trimmed value; negative or missing counts read as 0. */
export function facetCounts(answer: SoundFacetsAnswer | undefined): Map<string, number> {
  const counts = new Map<string, number>();
  for (const entry of answer?.values ?? []) {
    const key = String(entry.value ?? '').trim().toLowerCase();
    const value = typeof entry.count === 'number' && entry.count > 0 ? entry.count : 0;
    counts.set(key, (counts.get(key) ?? 0) + value);
  }
  return counts;
}

/** The first two capital letters of a category name ("DIRT & SAND" → "DI"). */
export const ucsCategorySymbol = (name: string): string => (name.match(/[A-Z]/g) ?? []).slice(0, 2).join('');
