// The sound-learning calls of the chat API: the learning data, its switch and the preference
// events the sound library posts.
import { sidecarFetch, sidecarJson } from '../../desktopShell/sidecarApi';
import { chatPath } from './chatPaths';

export interface PersonalizationSettings {
  enabled: boolean;
  paused: boolean;
  profileId?: string;
}

export interface PersonalizationStats {
  effectiveSelections: number;
  independentDecisions?: number;
  provisionalPreferences?: number;
  confirmedPreferences?: number;
  effectiveLibrarySize?: number;
  sampleMaturity?: number;
  confidence?: number;
  explorationRate?: number;
}

export interface PersonalizationState {
  settings: PersonalizationSettings;
  stats: PersonalizationStats;
}

export interface PreferenceEvent {
  action: string;
  assetIds: number[];
  query?: string;
  previewedAboveIds?: number[];
  /** Where the sounds were taken from, such as "chat_search". */
  origin?: string;
}

const jsonBody = (body: unknown): RequestInit & { headers: Record<string, string> } => ({
  body: JSON.stringify(body),
  headers: { 'Content-Type': 'application/json' },
});

export const fetchPersonalization = (): Promise<PersonalizationState> =>
  sidecarJson<PersonalizationState>('/chat/personalization');

export const setPersonalizationEnabled = (enabled: boolean): Promise<PersonalizationState> =>
  sidecarJson<PersonalizationState>('/chat/personalization/settings', { method: 'PUT', ...jsonBody({ enabled }) });

export const postPreferenceEvent = async (event: PreferenceEvent): Promise<void> => {
  await sidecarJson<unknown>('/chat/personalization/events', { method: 'POST', ...jsonBody(event) });
};

export interface PersonalizationImportReport {
  matched: { path: number; identity: number; nearDuplicate: number };
  tasteOnly: number;
  unmatched: number;
  layouts: number;
  alreadyImported: boolean;
  restore: boolean;
}

export interface PersonalizationImportJob {
  jobId: string;
  /** "staged" and "matching" while the job waits or works; "failed" and "cancelled" at the end. */
  state: string;
  progress: { done: number; total: number };
  report?: PersonalizationImportReport;
}

/** The most characters of a file name an import announces (whole characters, never half a pair). */
export const importNameLimit = 255;

type JobAnswer = { job: PersonalizationImportJob };

const jobPath = (jobId: string): string => chatPath`/chat/personalization/imports/${jobId}`;

export const resetPersonalization = (): Promise<PersonalizationState> =>
  sidecarJson<PersonalizationState>('/chat/personalization/reset', { method: 'POST' });

/** The content of a .qblearn file. */
export async function exportPersonalization(): Promise<string> {
  const response = await sidecarFetch('/chat/personalization/export.qblearn');
  return response.text();
}

export async function importPersonalizationFile(file: Blob, name: string): Promise<PersonalizationImportJob> {
  const announced = encodeURIComponent(Array.from(name).slice(0, importNameLimit).join(''));
  const answer = await sidecarJson<JobAnswer>(`/chat/personalization/imports?name=${announced}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream' },
    body: file,
  });
  return answer.job;
}

export async function importPersonalizationFromPath(path: string): Promise<PersonalizationImportJob> {
  const answer = await sidecarJson<JobAnswer>('/chat/personalization/imports/from-path', { method: 'POST', ...jsonBody({ path }) });
  return answer.job;
}

export async function fetchPersonalizationImport(jobId: string): Promise<PersonalizationImportJob> {
  const answer = await sidecarJson<JobAnswer>(jobPath(jobId));
  return answer.job;
}

/** The whole answer; its `personalization` is the new learning state. */
export const commitPersonalizationImport = async (jobId: string): Promise<{ personalization: PersonalizationState } & Record<string, unknown>> =>
  sidecarJson(`${jobPath(jobId)}/commit`, { method: 'POST' });

export async function cancelPersonalizationImport(jobId: string): Promise<PersonalizationImportJob> {
  const answer = await sidecarJson<JobAnswer>(`${jobPath(jobId)}/cancel`, { method: 'POST' });
  return answer.job;
}
