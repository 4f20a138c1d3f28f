// A chat pane's skill binding: which skill (version and prompt preset) its turns run with, kept
// for every conversation of the pane ("locked", stored) or for the current one until the next
// accepted send ("oneShot").
import { readLocalStorage, removeLocalStorage, writeLocalStorage } from '../../../../desktopShell/webStorage';
import { isRecord } from '../../jsonReaders';

export type SkillBindingMode = 'locked' | 'oneShot';

export interface SkillBinding {
  skillId: string;
  versionId: string;
  /** Null: the skill's built-in defaults. */
  profileRevisionId: string | null;
  mode: SkillBindingMode;
}

/** The skill as a turn sends it. */
export interface TurnSkill {
  id: string;
  versionId: string;
  profileRevisionId?: string;
}

export const lockedSkillStoragePrefix = 'quillarby.chatPane.lockedSkill.';

export const lockedSkillStorageKey = (paneId: string): string => lockedSkillStoragePrefix + paneId;

/** Skill id, version id and preset revision ("builtin" for the defaults), joined by ":". */
export const skillBindingKey = (binding: Pick<SkillBinding, 'skillId' | 'versionId' | 'profileRevisionId'>): string =>
  `${binding.skillId}:${binding.versionId}:${binding.profileRevisionId ?? 'builtin'}`;

export function turnSkill(binding: SkillBinding): TurnSkill {
  const skill: TurnSkill = { id: binding.skillId, versionId: binding.versionId };
  if (binding.profileRevisionId !== null) skill.profileRevisionId = binding.profileRevisionId;
  return skill;
}

/**
 * A stored binding: accepted when `skillId` (older values: `id`) and `versionId` are texts. A
 * revision id that is not a text counts as the defaults; the mode is "oneShot" only when stored so.
 */
export function parseStoredSkillBinding(text: string | null): SkillBinding | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  const skillId = typeof value.skillId === 'string' ? value.skillId : value.id;
  const { versionId, profileRevisionId, mode } = value;
  if (typeof skillId !== 'string' || typeof versionId !== 'string') return null;
  return {
    skillId,
    versionId,
    profileRevisionId: typeof profileRevisionId === 'string' ? profileRevisionId : null,
    mode: mode === 'oneShot' ? 'oneShot' : 'locked',
  };
}

export const readLockedSkillBinding = (paneId: string): SkillBinding | null =>
  parseStoredSkillBinding(readLocalStorage(lockedSkillStorageKey(paneId)));

/** Stores the pane's locked binding, or removes it for null. */
export function writeLockedSkillBinding(paneId: string, binding: SkillBinding | null): void {
  const key = lockedSkillStorageKey(paneId);
  if (binding === null) {
    removeLocalStorage(key);
    return;
  }
  const { skillId, versionId, profileRevisionId, mode } = binding;
  writeLocalStorage(key, JSON.stringify({ skillId, versionId, profileRevisionId, mode }));
}
