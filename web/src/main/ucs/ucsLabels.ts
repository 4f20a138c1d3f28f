// Chinese labels of the UCS categories and subcategories, and the display of "UCS · …" tab and
// filter names in the page's language.
import type { Lang } from '../../desktopShell';
import { ucsCategoryLabels } from './ucsCategoryLabels';
import { ucsSubcategoryLabels } from './ucsSubcategoryLabels';

export { ucsCategoryLabels } from './ucsCategoryLabels';
export { ucsSubcategoryLabels } from './ucsSubcategoryLabels';

/** Labels for a subcategory name that reads differently under one category ("CATEGORY/NAME"). */
export const ucsSubcategoryOverrides: Readonly<Record<string, string>> = {
  'AIRCRAFT/PROP': '螺旋桨',
};

/** The review filters' names after "UCS · ". */
export const ucsReviewLabels: Readonly<Record<string, string>> = {
  Unclassified: '未分类',
  'AI Review': 'AI 审核',
  'Low Confidence': '低置信度',
  'High Confidence': '高置信度',
};

const own = (table: Readonly<Record<string, string>>, key: string): string | undefined => (Object.hasOwn(table, key) ? table[key] : undefined);

export function ucsCategoryLabel(category: string, lang: Lang): string {
  if (lang !== 'zh') return category;
  return own(ucsCategoryLabels, category) ?? category;
}

export function ucsSubcategoryLabel(category: string, subcategory: string, lang: Lang): string {
  if (lang !== 'zh') return subcategory;
  return own(ucsSubcategoryOverrides, `${category}/${subcategory}`) ?? own(ucsSubcategoryLabels, subcategory) ?? subcategory;
}

const ucsPrefix = 'UCS · ';

/** "UCS · DOORS / WOOD" → "UCS · 门 / 木头" in Chinese; other texts, and English, as they are. */
export function ucsDisplayLabel(text: string, lang: Lang): string {
  if (lang !== 'zh' || !text.startsWith(ucsPrefix)) return text;
  const rest = text.slice(ucsPrefix.length);
  const review = own(ucsReviewLabels, rest);
  if (review !== undefined) return ucsPrefix + review;
  const separator = rest.indexOf(' / ');
  if (separator < 0) return ucsPrefix + ucsCategoryLabel(rest, lang);
  const category = rest.slice(0, separator);
  const subcategory = rest.slice(separator + 3);
  return `${ucsPrefix}${ucsCategoryLabel(category, lang)} / ${ucsSubcategoryLabel(category, subcategory, lang)}`;
}
