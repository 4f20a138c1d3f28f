// The page side of the sidecar's one audio-preview player, shared by the sound library, the project
// library and the chat. Failures are the local API client's ApiError and TransportError.
import { sidecarJson } from '../../desktopShell';

export type AudioPreviewOwner = 'sounds' | 'projects' | 'chat';

export type AudioPreviewState = 'preparing' | 'starting' | 'playing' | 'stopped' | 'error';

/** What the owner components show: the sidecar's state folded into three phases. */
export type PreviewDisplayState = 'starting' | 'playing' | 'stopped';

export interface AudioPreviewPlayRequest {
  owner: AudioPreviewOwner;
  /** Absolute path of the file to play. */
  path: string;
  startSeconds: number;
  rangeStartSeconds?: number;
  /** End of the range; null plays to the end of the file. */
  endSeconds: number | null;
  playbackRate?: number;
  /** Linear gain: 0 to 1 from the volume settings, up to 1.5 from the composition timeline. */
  volumeGain?: number;
  loop?: boolean;
  /** 0-based channels to hear; empty hears all. */
  channels?: number[];
  mono?: boolean;
  commandId: number;
}

export interface AudioPreviewStatus {
  owner: AudioPreviewOwner | (string & {});
  state: AudioPreviewState | (string & {});
  playing: boolean;
  position: number;
  duration: number;
  rangeStart: number;
  rangeEnd: number;
  rate: number;
  effectiveRate?: number;
  loop: boolean;
  commandId: number;
  /** "submitted_frames" when the position counts frames handed to the device rather than heard. */
  clockSource?: string;
  error?: string | null;
}

export interface AudioPreviewConfigureChanges {
  commandId: number;
  playbackRate?: number;
  volumeGain?: number;
  loop?: boolean;
  channels?: number[];
  mono?: boolean;
}

const postJson = <T>(path: string, body: unknown): Promise<T> =>
  sidecarJson<T>(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

export const playPreview = (request: AudioPreviewPlayRequest): Promise<AudioPreviewStatus> => postJson('/audio-preview/play', request);

export const stopPreview = (owner: AudioPreviewOwner, commandId: number): Promise<AudioPreviewStatus> =>
  postJson('/audio-preview/stop', { owner, commandId });

export const configurePreview = (owner: AudioPreviewOwner, changes: AudioPreviewConfigureChanges): Promise<AudioPreviewStatus> =>
  postJson('/audio-preview/configure', { owner, ...changes });

export const fetchPreviewStatus = (): Promise<AudioPreviewStatus> => sidecarJson<AudioPreviewStatus>('/audio-preview/status');

export const isPreviewActive = (status: Pick<AudioPreviewStatus, 'state'>): boolean => status.state === 'starting' || status.state === 'playing';

export const isPreviewPlaying = (status: Pick<AudioPreviewStatus, 'state'>): boolean => status.state === 'playing';

export function previewDisplayState(state: string): PreviewDisplayState {
  if (state === 'preparing' || state === 'starting') return 'starting';
  return state === 'playing' ? 'playing' : 'stopped';
}
