// The skill menu's search and its keyboard walk over the skills that can run.
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import { bilingualText, isSkillRunnable, skillDisplayName, type SkillLike } from './skillLabels';

function searchableTexts(skill: SkillLike, lang: Lang): string[] {
  return [
    skill.id,
    skillDisplayName(skill, lang),
    bilingualText(skill.interface?.shortDescription, lang),
    skill.description ?? '',
    ...(Array.isArray(skill.searchTerms) ? skill.searchTerms : []),
    skill.host?.productId ?? '',
    bilingualText(skill.host?.displayName, lang),
    skill.source?.kind ?? '',
    skill.source?.label ?? '',
    skill.lifecycle?.status ?? '',
    skill.availability?.status ?? '',
    skill.availability?.reason ?? '',
  ].filter((text): text is string => typeof text === 'string' && text !== '');
}

/** The skills any of whose fields holds the query (lower case in the page's locale); all for a blank query. */
export function filterSkills<T extends SkillLike>(skills: readonly T[], query: string, lang: Lang): T[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === '') return [...skills];
  return skills.filter((skill) => searchableTexts(skill, lang).some((text) => text.toLocaleLowerCase().includes(needle)));
}

/** The previous active skill while it is listed and runnable, else the first runnable one (-1: none). */
export function activeSkillIndex(skills: readonly SkillLike[], previousId: string | null): number {
  if (previousId !== null) {
    const kept = skills.findIndex((skill) => skill.id === previousId);
    if (kept >= 0 && isSkillRunnable(skills[kept] as SkillLike)) return kept;
  }
  return skills.findIndex((skill) => isSkillRunnable(skill));
}

/**
 * The next (direction 1) or previous (-1) runnable skill from `from`, wrapping around. From a
 * position that is not runnable, down goes to the first runnable skill and up to the last.
 */
export function stepRunnableSkill(skills: readonly SkillLike[], from: number, direction: 1 | -1): number {
  const runnable = skills.map((skill, index) => (isSkillRunnable(skill) ? index : -1)).filter((index) => index >= 0);
  if (runnable.length === 0) return -1;
  const at = runnable.indexOf(from);
  if (at < 0) return direction === 1 ? (runnable[0] as number) : (runnable[runnable.length - 1] as number);
  return runnable[(at + direction + runnable.length) % runnable.length] as number;
}
