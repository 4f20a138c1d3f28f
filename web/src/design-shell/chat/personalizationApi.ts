// The sound-learning calls of the chat API: the learning data, its switch and the preference
// events the sound library posts.
import { sidecarJson } from '../../desktopShell/sidecarApi';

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
