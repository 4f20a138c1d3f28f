// The sidecar requests that send sounds out: renders of a sound or of a waveform selection into a
// new file, and spots of a selection into REAPER. Failures are the API client's ApiError and
// TransportError.
import { sidecarJson } from '../../desktopShell/sidecarApi';
import type { SidecarRequestOptions } from '../../desktopShell/sidecarClient';

export interface TransferRenderOptions {
  /** 0-based channel indices; empty means every channel. */
  channels?: number[];
  /** The roles of those channels ("FL", "FR", …). */
  channelRoles?: string[];
  mono?: boolean;
  reverse?: boolean;
}

export interface SelectionLearning {
  query: string;
  previewedAboveIds: number[];
}

/** A waveform selection to render or spot: of a sound (`assetId`) or of a project's audio (`projectPath`). */
export interface SelectionTransferRequest extends TransferRenderOptions {
  assetId?: number;
  projectPath?: string;
  startSeconds: number;
  endSeconds: number;
  /** For a spot of a sound: the search that led to it. */
  learning?: SelectionLearning;
}

export interface RenderedClip {
  path: string;
  duration?: number;
}

const postJson = (body: unknown): SidecarRequestOptions => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

const soundPath = (assetId: number | undefined, rest: string): string => {
  if (typeof assetId !== 'number' || !Number.isInteger(assetId) || assetId <= 0) {
    throw new Error('A selection transfer needs a sound or a project.');
  }
  return `/sound-library/assets/${encodeURIComponent(String(assetId))}/${rest}`;
};

/** The render options as the sidecar reads them, every key present. */
export const renderOptionsBody = (options: TransferRenderOptions = {}) => ({
  channels: options.channels ?? [],
  channelRoles: options.channelRoles ?? [],
  mono: options.mono ?? false,
  reverse: options.reverse ?? false,
});

/** A selection's render body: a project's `path` when it has one, the range and the options. */
export const selectionRenderBody = (request: SelectionTransferRequest) => ({
  ...(request.projectPath ? { path: request.projectPath } : {}),
  startSeconds: request.startSeconds,
  endSeconds: request.endSeconds,
  ...renderOptionsBody(request),
});

/** Renders the whole sound with the options into a new file. */
export async function renderSoundForTransfer(assetId: number, options: TransferRenderOptions = {}): Promise<RenderedClip> {
  const answer = await sidecarJson<{ clip: RenderedClip }>(soundPath(assetId, 'render'), postJson(renderOptionsBody(options)));
  return answer.clip;
}

/** Renders the selection into a new file. */
export async function renderSelectionClip(request: SelectionTransferRequest): Promise<RenderedClip> {
  const path = request.projectPath ? '/project-library/projects/selection/render' : soundPath(request.assetId, 'selection/render');
  const answer = await sidecarJson<{ clip: RenderedClip }>(path, postJson(selectionRenderBody(request)));
  return answer.clip;
}

/** Renders the selection and hands it to REAPER; the answer's clip carries its duration. */
export async function spotSelectionToReaper(request: SelectionTransferRequest): Promise<{ clip: { duration?: number; path?: string } }> {
  if (request.projectPath) {
    return sidecarJson('/project-library/projects/selection/spot-reaper', postJson(selectionRenderBody(request)));
  }
  const body: Record<string, unknown> = selectionRenderBody(request);
  if (request.learning && request.learning.query !== '') {
    body.query = request.learning.query;
    body.previewedAboveIds = request.learning.previewedAboveIds;
  }
  return sidecarJson(soundPath(request.assetId, 'selection/spot-reaper'), postJson(body));
}
