// How a skill is named and described in the menu: its display name, whether it can run now, and
// the meta line of host, source, lifecycle and availability.
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import type { Bilingual, SkillCatalogEntry } from '../../chatTypes';

export type SkillLike = Pick<SkillCatalogEntry, 'id' | 'name'> & Partial<SkillCatalogEntry>;

const textOf = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The text of a bilingual value in the language, else ''. */
export function bilingualText(value: Bilingual | string | undefined, lang: Lang): string {
  if (typeof value === 'string') return value.trim();
  if (value === null || typeof value !== 'object') return '';
  return textOf(value[lang]);
}

export function skillDisplayName(skill: SkillLike, lang: Lang): string {
  return bilingualText(skill.interface?.displayName, lang) || skill.name;
}

export function skillShortDescription(skill: SkillLike, lang: Lang): string {
  return bilingualText(skill.interface?.shortDescription, lang);
}

const statusOf = (value: { status?: string } | undefined, fallback: string): string => textOf(value?.status) || fallback;

export function isSkillRunnable(skill: SkillLike): boolean {
  return statusOf(skill.availability, 'available') === 'available' && statusOf(skill.lifecycle, 'published') === 'published';
}

const sourceLabels: Record<string, Record<Lang, string>> = {
  native: { en: 'Built-in', zh: '内置' },
  native_fork: { en: 'Built-in fork', zh: '内置分支' },
  user: { en: 'User', zh: '用户' },
  marketplace: { en: 'Marketplace', zh: '市场' },
};

export function skillHostName(skill: SkillLike, lang: Lang): string {
  return bilingualText(skill.host?.displayName, lang) || textOf(skill.host?.productId);
}

export function skillSourceLabel(skill: SkillLike, lang: Lang): string {
  const label = textOf(skill.source?.label);
  if (label) return label;
  const kind = textOf(skill.source?.kind);
  return Object.hasOwn(sourceLabels, kind) ? (sourceLabels[kind]?.[lang] ?? kind) : kind;
}

/** Host, source, lifecycle (unless published) and availability (unless available), joined by " · ". */
export function skillMetaLine(skill: SkillLike, lang: Lang): string {
  const lifecycle = statusOf(skill.lifecycle, 'published');
  const availability = statusOf(skill.availability, 'available');
  const parts = [
    skillHostName(skill, lang),
    skillSourceLabel(skill, lang),
    lifecycle === 'published' ? '' : lifecycle.replace(/_/g, ' '),
    availability === 'available' ? '' : textOf(skill.availability?.reason) || availability,
  ];
  return parts.filter((part) => part !== '').join(' · ');
}
