// What the panel derives from its skill binding, the catalogue and the loaded detail: whether the
// skill can be used, why not, and whether it can run with an empty prompt.
import { ApiError } from '../../../desktopShell/sidecarErrors';
import type { SkillCatalogEntry, SkillDetail } from '../chatTypes';
import { skillBindingKey, type SkillBinding } from '../parts/skills/skillBinding';

export type CatalogueState = 'loading' | 'ready' | 'unavailable';

export interface LoadedSkill {
  detail: SkillDetail;
  /** The binding key the detail was loaded for. */
  key: string;
}

export interface SkillStatus {
  entry: SkillCatalogEntry | null;
  detail: SkillDetail | null;
  temporarilyUnavailable: boolean;
  needsMigration: boolean;
  unusable: boolean;
  canRunEmpty: boolean;
  /** No binding, or its detail is loaded and it is usable. */
  acceptable: boolean;
}

export function skillStatus(
  binding: SkillBinding | null,
  catalogue: readonly SkillCatalogEntry[],
  catalogueState: CatalogueState,
  loaded: LoadedSkill | null,
  loadError: string | null,
  migration: boolean,
): SkillStatus {
  if (!binding) {
    return { entry: null, detail: null, temporarilyUnavailable: false, needsMigration: false, unusable: false, canRunEmpty: false, acceptable: true };
  }
  const entry =
    catalogue.find((skill) => skill.id === binding.skillId && skill.versionId === binding.versionId) ??
    catalogue.find((skill) => skill.id === binding.skillId) ??
    null;
  const detail = loaded && loaded.key === skillBindingKey(binding) ? loaded.detail : null;
  const temporarilyUnavailable = catalogueState === 'unavailable';
  const needsMigration = loadError !== null && migration;
  const unusable = temporarilyUnavailable || (catalogueState === 'ready' && loadError !== null);
  const canRunEmpty = !unusable && detail !== null && (detail.allowDefaultRun === true || (detail.promptPreset ?? '').trim() !== '');
  return { entry, detail, temporarilyUnavailable, needsMigration, unusable, canRunEmpty, acceptable: detail !== null && !unusable };
}

const migrationCodes = new Set(['SKILL_VERSION_STALE', 'SKILL_PROFILE_UNAVAILABLE']);

/** A detail load failure that a newer skill version would fix. */
export const isMigrationError = (error: unknown): boolean =>
  error instanceof ApiError && (error.status === 404 || error.status === 409 || migrationCodes.has(error.code));

export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
