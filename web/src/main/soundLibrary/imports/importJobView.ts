// The record the import windows and the footer show (`ImportJobView`), and the failed files it lists.
export type ImportJobKind = 'scan' | 'embedding' | 'pipeline';
export type ImportJobStatus = 'running' | 'pausing' | 'paused' | 'cancelling' | 'completed' | 'failed' | 'cancelled';
export type ImportPhase = 'files' | 'semantic' | 'structure';

export interface ImportFailure {
  file: string;
  path: string;
  reason: string;
  stage: 'scan' | 'semantic' | 'structure';
}

export interface ImportJobView {
  kind: ImportJobKind;
  status: ImportJobStatus;
  jobId?: string | number;
  target: string;
  count: number;
  total: number;
  totalKnown: boolean;
  discovered?: number;
  pct: number;
  phase: ImportPhase;
  phaseLabel: string;
  elapsed?: number;
  currentItem?: string;
  currentPath?: string;
  error?: string;
  failures: ImportFailure[];
}

/** Statuses in which a direct scan is still going on. */
export const activeScanStatuses: readonly ImportJobStatus[] = ['running', 'pausing', 'paused', 'cancelling'];

export const isActiveStatus = (status: ImportJobStatus): boolean => activeScanStatuses.includes(status);

export const lastPathName = (path: string): string => {
  const parts = path.split(/[\\/]+/).filter((part) => part !== '');
  return parts.at(-1) ?? path;
};

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The failure records of an event or a job, each read by the rules of the import window; unusable ones dropped. */
export function readImportFailures(records: unknown): ImportFailure[] {
  if (!Array.isArray(records)) return [];
  const failures: ImportFailure[] = [];
  for (const record of records) {
    if (record === null || typeof record !== 'object') continue;
    const fields = record as Record<string, unknown>;
    const path = text(fields.path);
    const file = text(fields.file) || (path ? lastPathName(path) : '');
    if (!file && !path) continue;
    const reason = text(fields.reason) || text(fields.error) || text(fields.message) || 'Unknown import error.';
    const stage = fields.stage === 'semantic' || fields.stage === 'structure' ? fields.stage : 'scan';
    failures.push({ file, path, reason, stage });
  }
  return failures;
}

const failureKey = (failure: ImportFailure) => `${failure.stage}\u0000${failure.path}\u0000${failure.reason}`;

/** Both lists, each failure once by stage, path and reason; a later duplicate takes the earlier one's place. */
export function mergeImportFailures(earlier: readonly ImportFailure[], later: readonly ImportFailure[]): ImportFailure[] {
  const merged = new Map<string, ImportFailure>();
  for (const failure of [...earlier, ...later]) merged.set(failureKey(failure), failure);
  return [...merged.values()];
}
