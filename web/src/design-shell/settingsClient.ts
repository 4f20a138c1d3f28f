// The page side of the sidecar's /settings/ endpoints. Failures are the local API client's
// ApiError and TransportError, passed through unchanged.
import { sidecarJson } from '../desktopShell';
import type { ShortcutOverrides } from './commands/commandRegistry';

export type InstrumentTarget = 'if-needed' | 'new-track' | 'selected-track';

export interface PluginPreferences {
  instrumentTarget?: InstrumentTarget | (string & {});
  hideOfflineHardware?: boolean;
  [field: string]: unknown;
}

/** The plug-in section when the stored preferences have none. */
export const defaultPluginPreferences: Readonly<{ instrumentTarget: InstrumentTarget; hideOfflineHardware: boolean }> = {
  instrumentTarget: 'if-needed',
  hideOfflineHardware: true,
};

export type BridgeState =
  | 'connected'
  | 'installed_not_running'
  | 'update_required'
  | 'restart_required'
  | 'deployment_invalid'
  | 'unverifiable'
  | 'bundle_invalid'
  | 'not_installed'
  | (string & {});

/** The stored preferences as the pages read them; any field may be missing. */
export interface UserPreferences {
  api: {
    apiBase?: string;
    model?: string;
    streamResponse?: boolean;
    showTokenUsage?: boolean;
    apiKeyConfigured?: boolean;
    apiKeyMask?: string;
    apiKeyDeletionPending?: boolean;
  };
  bridge: {
    bridgeDir?: string;
    state?: BridgeState;
    installed?: boolean;
    runningVersion?: string;
    availableVersion?: string;
  };
  audio: {
    sampleRate?: number;
    inputDevice?: string;
    outputDevice?: string;
  };
  plugins?: PluginPreferences;
  pet?: { memory?: { nickname?: string; vxCallName?: string; relationship?: string; preferences?: string } };
  shortcuts?: { version?: number; overrides?: ShortcutOverrides };
}

/** The body of a save: every section, as the preferences panel builds it. */
export interface SavePreferencesBody {
  api: {
    apiBase: string;
    model: string;
    streamResponse: boolean;
    showTokenUsage: boolean;
    /** null deletes the stored key, a text sets it, absent keeps it. */
    apiKey?: string | null;
  };
  bridge: { bridgeDir: string };
  plugins: PluginPreferences;
  audio: { sampleRate: number; inputDevice: string; outputDevice: string };
  pet: { memory: { nickname: string; vxCallName: string; relationship: string; preferences: string } };
  shortcuts: { version: 1; overrides: ShortcutOverrides };
}

export interface AudioDevices {
  inputs: string[];
  outputs: string[];
  sampleRates: number[];
  defaultLabel: string;
}

export interface DeployBridgeAnswer {
  bridgeDir: string;
  [field: string]: unknown;
}

export interface AiTestBody {
  apiBase: string;
  model: string;
  verifyTools: boolean;
  apiKey?: string | null;
}

export interface AiTestAnswer {
  ok: boolean;
  toolCapability?: { status?: string };
}

export interface AiHealth {
  ready: boolean;
  status: string;
}

const jsonBody = (method: string, body: unknown) => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

export const fetchPreferences = () => sidecarJson<UserPreferences>('/settings/preferences');

export const savePreferences = (body: SavePreferencesBody) => sidecarJson<UserPreferences>('/settings/preferences', jsonBody('PUT', body));

export const fetchAudioDevices = () => sidecarJson<AudioDevices>('/settings/audio-devices');

export const deployBridge = (body: { bridgeDir: string }) =>
  sidecarJson<DeployBridgeAnswer>('/settings/bridge/deploy', jsonBody('POST', { bridgeDir: body.bridgeDir }));

/** `apiKey` is sent only when the caller gives it (null clears, absent uses the stored key). */
export const testAiSettings = (body: AiTestBody) => {
  const request: AiTestBody = { apiBase: body.apiBase, model: body.model, verifyTools: body.verifyTools };
  if (body.apiKey !== undefined) request.apiKey = body.apiKey;
  return sidecarJson<AiTestAnswer>('/settings/ai/test', jsonBody('POST', request));
};

export const fetchAiHealth = () => sidecarJson<AiHealth>('/settings/ai/health');
