// The records the sidecar's /plugins/ endpoints answer, as far as the pages read them.

export type PluginFunction = 'effect' | 'instrument' | 'midi_fx' | (string & {});

export interface PluginImage {
  url: string;
  thumbnailUrl?: string;
  width: number;
  height: number;
  source: string;
  freshness: string;
  stale: boolean;
  fileVersion?: string;
}

export interface PluginRecord {
  id: string;
  name: string;
  creator: string;
  category: string;
  categoryOverrides?: string[];
  description?: string;
  function: PluginFunction;
  format: string;
  source: string;
  favorite: boolean;
  captureStatus: string;
  captureError?: string;
  binaryFingerprint?: { fileVersion?: string };
  image?: PluginImage;
}

export interface PluginLibrary {
  plugins: PluginRecord[];
  bridgeReady: boolean;
  /** A scan's answer may say how the scan went; `reason` explains a scan that could list nothing. */
  scan?: { status?: string; reason?: string };
}

/** Why a scan could list nothing (no plug-in host, no plug-in folders…), when its answer says. */
export const scanReason = (library: PluginLibrary): string | null => {
  const reason = library.scan?.reason;
  return typeof reason === 'string' && reason.trim() !== '' ? reason : null;
};

export interface PluginCaptureItem {
  pluginId: string;
  status: string;
  error?: string | null;
  reason?: string | null;
}

export interface PluginCaptureJob {
  id: string;
  status: 'queued' | 'running' | 'completed' | 'cancelled' | 'failed' | 'interrupted' | (string & {});
  completed: number;
  total: number;
  items: PluginCaptureItem[];
  error?: string;
}

export interface PluginCaptureJobs {
  active: PluginCaptureJob | null;
  latest: PluginCaptureJob | null;
}

export interface PluginImportTarget {
  kind: string;
  trackGuid: string;
  trackName: string;
  itemName: string;
  projectName: string;
}

export interface PluginImportItem {
  index: number;
  pluginId: string;
  name: string;
  status: string;
  error?: string | null;
}

export interface PluginImportResult {
  status: string;
  items: PluginImportItem[];
  message: string;
}

export interface PendingPluginImport {
  id: string;
  target: PluginImportTarget;
  ids: string[];
}

export type PluginChannel = 'stereo' | 'mono-to-stereo' | 'mono' | 'unspecified';

export interface PluginGroup {
  id: string;
  name: string;
  variants: PluginRecord[];
  defaultId: string;
}

export interface PluginPreferences {
  instrumentTarget: 'if-needed' | 'new-track' | 'selected-track';
  hideOfflineHardware: boolean;
}

export const isLiveCaptureJob = (job: PluginCaptureJob | null | undefined): boolean =>
  job !== null && job !== undefined && (job.status === 'queued' || job.status === 'running');

/** A stopped, failed or interrupted job with work left can be resumed. */
export const isResumableCaptureJob = (job: PluginCaptureJob | null | undefined): boolean =>
  job !== null && job !== undefined && !isLiveCaptureJob(job) && (job.items.some((item) => item.status !== 'ready' && item.status !== 'skipped') || job.completed < job.total);

/** Native drag payloads: a card's build id, and a chain entry's position as decimal text. */
export const pluginDragType = 'application/x-quillarby-plugin';
export const chainItemDragType = 'application/x-quillarby-chain-item';
