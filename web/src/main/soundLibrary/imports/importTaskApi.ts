// The sidecar calls of the import-pipeline task window.
import { sidecarJson } from '../../../desktopShell';
import type { ScanJobAction } from '../soundLibraryTypes';
import { controlScanJob } from '../soundLibraryApi';

export interface ImportErrorRecord {
  id: number;
  path: string;
  stage: string;
  error_message: string;
  state: string;
}

export interface ImportErrorPage {
  records: ImportErrorRecord[];
  nextCursor: string | number | null;
}

export const importErrorPageSize = 50;

const post = (path: string, body?: unknown): Promise<unknown> =>
  sidecarJson(path, body === undefined ? { method: 'POST' } : { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

export const retryImportJob = (jobId: number): Promise<unknown> => post(`/sound-library/imports/${jobId}/retry`);

export const retryImportWait = (jobId: number, kind: string, key: string): Promise<unknown> => post(`/sound-library/imports/${jobId}/waits/retry`, { kind, key });

export const fetchImportErrors = (jobId: number, cursor: string | number): Promise<ImportErrorPage> =>
  sidecarJson(`/sound-library/imports/${jobId}/errors?cursor=${encodeURIComponent(String(cursor))}&limit=${importErrorPageSize}`);

export const controlImportJob = (jobId: number, action: ScanJobAction): Promise<unknown> => controlScanJob(jobId, action);
