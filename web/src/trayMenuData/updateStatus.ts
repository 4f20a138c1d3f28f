// The update state every window shows: its record, the check applied to statuses from other
// windows, and the product's display form of a release version.

export const updatePhases = ['idle', 'unpublished', 'checking', 'current', 'available', 'downloading', 'installing', 'error'] as const;
export type UpdatePhase = (typeof updatePhases)[number];

export interface UpdateStatus {
  phase: UpdatePhase;
  /** A display version such as 0.1.8.01b. */
  version?: string;
  /** Download progress in whole percent. */
  progress?: number;
}

/** This build's version. */
export const productVersion = '0.1.7';
/** Shown with the "unpublished" text. */
export const unpublishedDisplayVersion = '0.1.7.01b';
/** Reported as current after a check that found nothing. */
export const currentDisplayVersion = '0.1.7.02b';

export const idleUpdateStatus: UpdateStatus = Object.freeze({ phase: 'idle' });

const displayVersionPattern = /^[0-9]+\.[0-9]+\.[0-9]+(?:\.[0-9]+)?b?(?:-[a-zA-Z0-9.-]+)?$/;
const betaReleasePattern = /^([0-9]+\.[0-9]+\.[0-9]+)-beta\.(0|[1-9][0-9]*)$/;
const maxBetaNumber = 4294967295;

/** The check applied to every status received from another window. */
export function isValidUpdateStatus(value: unknown): value is UpdateStatus {
  if (value === null || typeof value !== 'object') return false;
  const { phase, version, progress } = value as Record<string, unknown>;
  if (typeof phase !== 'string' || !(updatePhases as readonly string[]).includes(phase)) return false;
  if (version !== undefined && (typeof version !== 'string' || version.length >= 80 || !displayVersionPattern.test(version))) return false;
  if (progress !== undefined && (typeof progress !== 'number' || !Number.isFinite(progress) || progress < 0 || progress > 100)) return false;
  return true;
}

export const isUpdateBusy = (status: UpdateStatus): boolean =>
  status.phase === 'checking' || status.phase === 'downloading' || status.phase === 'installing';

/** "0.1.8-beta.3" → "0.1.8.03b"; null for anything but a beta release version. */
export function toDisplayVersion(releaseVersion: string): string | null {
  const match = betaReleasePattern.exec(releaseVersion);
  if (!match) return null;
  const [, release = '', beta = ''] = match;
  if (Number(beta) > maxBetaNumber) return null;
  const display = `${release}.${beta.padStart(2, '0')}b`;
  return isValidUpdateStatus({ phase: 'available', version: display }) ? display : null;
}
