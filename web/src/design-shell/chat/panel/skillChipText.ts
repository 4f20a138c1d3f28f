// The skill chip's label: the skill's name, its preset and the first reason it cannot be used.
import type { Lang } from '../../../desktopShell/LanguageProvider';
import { skillDisplayName } from '../parts/skills/skillLabels';
import type { SkillChoice } from './useSkillChoice';
import { panelTexts } from './panelTexts';

export function skillChipText(skill: Pick<SkillChoice, 'binding' | 'entry' | 'detail' | 'temporarilyUnavailable' | 'needsMigration' | 'unusable'>, lang: Lang): string {
  const t = panelTexts[lang];
  if (!skill.binding) return '';
  const known = skill.detail ?? skill.entry;
  const name = known ? skillDisplayName(known, lang) : skill.binding.skillId;
  const preset = skill.detail?.promptPresetName ? ` · ${skill.detail.promptPresetName}` : '';
  const suffix = skill.temporarilyUnavailable ? t.temporarilyUnavailable : skill.needsMigration ? t.migrationRequired : skill.unusable ? t.unavailable : '';
  return `${name}${preset}${suffix}`;
}
