// The records the sidecar's tools manager answers with (only the fields the page reads).

export type ToolAssessmentStatus = 'recommended' | 'compatible_slow' | 'insufficient' | 'unknown';

export interface ToolAssessment {
  status: ToolAssessmentStatus | (string & {});
  reasons: string[];
}

export interface ToolPackage {
  packageId: string;
  version: string;
  name: string;
  publisher: string;
  descriptionEn: string;
  descriptionZh: string;
  /** "video_semantic" (video understanding); any other value is video text recognition. */
  capability: string;
  downloadBytes: number;
  downloadAvailable: boolean;
  /** "not_managed", "corrupt", or another value for installed. */
  installationStatus: string;
  installationId?: string;
  files: unknown[];
  assessment: ToolAssessment;
}

export interface ToolCatalog {
  packages: ToolPackage[];
  refreshAvailable: boolean;
}

export type ToolJobState = 'queued' | 'downloading' | 'verifying' | 'installing' | 'paused' | 'completed' | 'cancelled' | 'failed';

export const toolJobActions = ['pause', 'resume', 'cancel', 'retry'] as const;
export type ToolJobAction = (typeof toolJobActions)[number];

export interface ToolJob {
  jobId: string;
  packageId: string;
  version: string;
  state: ToolJobState | (string & {});
  completedBytes: number;
  totalBytes: number;
  bytesPerSecond: number;
  currentFile?: string;
  actions: string[];
  requestedAction?: string;
  errorCode?: string;
}

export interface ToolJobsAnswer {
  jobs: ToolJob[];
}

export interface ToolInstallation {
  installationId: string;
  packageId: string;
  version: string;
  status: string;
  sizeBytes: number;
}

export interface ToolInstallationsAnswer {
  installations: ToolInstallation[];
}

export type ToolInstallationAction = 'verify' | 'repair';

const activeStates: ReadonlySet<string> = new Set(['queued', 'downloading', 'verifying', 'installing']);
const finishedStates: ReadonlySet<string> = new Set(['completed', 'failed', 'cancelled']);

/** Queued, downloading, verifying or installing. */
export const isActiveToolJob = (job: Pick<ToolJob, 'state'>): boolean => activeStates.has(job.state);
/** Completed, failed or cancelled. */
export const isFinishedToolJob = (job: Pick<ToolJob, 'state'>): boolean => finishedStates.has(job.state);
/** Open unless completed or cancelled (a failed job stays open until retried or replaced). */
export const isOpenToolJob = (job: Pick<ToolJob, 'state'>): boolean => job.state !== 'completed' && job.state !== 'cancelled';
