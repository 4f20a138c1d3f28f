// The prompt-preset editor's choices and rules: which presets a skill has, which one it starts on,
// and what may be saved.
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import type { SkillDetail, SkillProfileRevision } from '../../chatTypes';

export const presetNameLimit = 80;
export const presetPromptLimit = 4000;
/** The preset id that stands for the skill's built-in defaults. */
export const builtinPresetId = '__builtin__';

/** The built-in defaults, a preset not saved yet, or a saved preset by its id. */
export type PresetChoice = { kind: 'builtin' } | { kind: 'new' } | { kind: 'preset'; presetId: string };

export interface PresetDraft {
  choice: PresetChoice;
  name: string;
  prompt: string;
}

/** The revisions that hold a prompt. */
export const savedPresets = (revisions: readonly SkillProfileRevision[]): SkillProfileRevision[] =>
  revisions.filter((revision) => typeof revision.promptPreset === 'string' && revision.promptPreset.trim() !== '');

/** The revision the skill runs with: by its revision id, else by its preset id. */
export function matchingRevision(skill: SkillDetail, presets: readonly SkillProfileRevision[]): SkillProfileRevision | undefined {
  const byRevision = presets.find((revision) => skill.profileRevisionId !== null && revision.id === skill.profileRevisionId);
  if (byRevision) return byRevision;
  const presetId = skill.promptPresetId;
  return presetId ? presets.find((revision) => revision.presetId === presetId) : undefined;
}

const choiceOf = (presetId: string): PresetChoice => {
  if (presetId === builtinPresetId) return { kind: 'builtin' };
  return presetId === '' ? { kind: 'new' } : { kind: 'preset', presetId };
};

export function initialPresetDraft(skill: SkillDetail, revisions: readonly SkillProfileRevision[]): PresetDraft {
  const matching = matchingRevision(skill, savedPresets(revisions));
  const presetId = matching?.presetId ?? skill.promptPresetId ?? builtinPresetId;
  if (matching) return { choice: choiceOf(presetId), name: matching.presetName ?? '', prompt: matching.promptPreset };
  return { choice: choiceOf(presetId), name: skill.promptPresetName ?? '', prompt: skill.promptPreset ?? '' };
}

const texts = {
  en: {
    preset: 'Preset ',
    untitled: 'Untitled preset',
    blank: 'Enter a preset name and prompt.',
    longName: `A preset name can have at most ${presetNameLimit} characters.`,
    longPrompt: `A prompt can have at most ${presetPromptLimit} characters.`,
  },
  zh: {
    preset: '预设 ',
    untitled: '未命名预设',
    blank: '请填写预设名称和提示词。',
    longName: `预设名称最多 ${presetNameLimit} 个字符。`,
    longPrompt: `提示词最多 ${presetPromptLimit} 个字符。`,
  },
} as const;

/** A preset's name in the list: its own, else "Preset" and its position (from 1). */
export const presetListName = (revision: SkillProfileRevision, index: number, lang: Lang): string =>
  revision.presetName?.trim() ? revision.presetName : `${texts[lang].preset}${index + 1}`;

/** The draft after choosing a saved preset: its name (else "Untitled preset") and prompt. */
export const draftForPreset = (revision: SkillProfileRevision, lang: Lang): PresetDraft => ({
  choice: { kind: 'preset', presetId: revision.presetId },
  name: revision.presetName?.trim() ? revision.presetName : texts[lang].untitled,
  prompt: revision.promptPreset,
});

export const draftForBuiltin = (): PresetDraft => ({ choice: { kind: 'builtin' }, name: '', prompt: '' });

/** A new preset, named by the count of saved presets plus one. */
export const draftForNew = (presetCount: number, lang: Lang): PresetDraft => ({
  choice: { kind: 'new' },
  name: `${texts[lang].preset}${presetCount + 1}`,
  prompt: '',
});

const characterCount = (text: string): number => Array.from(text).length;

/** Why a draft cannot be saved, or null when it can. */
export function presetSaveRefusal(name: string, prompt: string, lang: Lang): string | null {
  const t = texts[lang];
  if (name.trim() === '' || prompt.trim() === '') return t.blank;
  if (characterCount(name.trim()) > presetNameLimit) return t.longName;
  if (characterCount(prompt.trim()) > presetPromptLimit) return t.longPrompt;
  return null;
}
