// The skill catalogue and the prompt presets saved for a skill version.
import { sidecarJson } from '../../desktopShell/sidecarApi';
import { chatPath, queryOf } from './chatPaths';
import type { SkillCatalogEntry, SkillDetail, SkillProfileRevision } from './chatTypes';
import { jsonRequest } from './jsonRequest';

export async function fetchSkills(): Promise<SkillCatalogEntry[]> {
  const answer = await sidecarJson<{ skills: SkillCatalogEntry[] }>('/chat/skills');
  return answer.skills;
}

/**
 * One version of a skill. Passing `profileRevisionId` adds the query: the encoded id, or an
 * empty value for null (the built-in defaults); leaving it out sends no query.
 */
export async function fetchSkillVersion(skillId: string, versionId: string, profileRevisionId?: string | null): Promise<SkillDetail> {
  let path = chatPath`/chat/skills/${skillId}/versions/${versionId}`;
  if (profileRevisionId !== undefined) path += queryOf('profileRevisionId', profileRevisionId ?? '');
  const answer = await sidecarJson<{ skill: SkillDetail }>(path);
  return answer.skill;
}

export async function saveSkillProfileRevision(
  skillId: string,
  baseVersionId: string,
  promptPreset: string,
  presetName: string,
  presetId?: string,
  expectedRevisionId?: string,
): Promise<SkillProfileRevision> {
  const body: Record<string, string> = { baseVersionId, promptPreset, presetName };
  if (presetId !== undefined) body.presetId = presetId;
  if (expectedRevisionId !== undefined) body.expectedRevisionId = expectedRevisionId;
  const answer = await sidecarJson<{ revision: SkillProfileRevision }>(chatPath`/chat/skills/${skillId}/profile-revisions`, jsonRequest('POST', body));
  return answer.revision;
}

export async function fetchSkillProfileRevisions(skillId: string, baseVersionId?: string): Promise<SkillProfileRevision[]> {
  let path = chatPath`/chat/skills/${skillId}/profile-revisions`;
  if (baseVersionId !== undefined) path += queryOf('baseVersionId', baseVersionId);
  const answer = await sidecarJson<{ revisions: SkillProfileRevision[] }>(path);
  return answer.revisions;
}
