// The import-pipeline jobs as the task window and the footer show them.
import { isTerminalImportStatus } from '../soundImports';
import type { ImportJob } from '../soundLibraryTypes';
import { lastPathName, type ImportJobStatus, type ImportJobView } from './importJobView';
import { importStatusLabel } from './importStatusTexts';

export const pipelineStageNames = ['waveform', 'dsp', 'semantic', 'structure'] as const;
export type PipelineStageName = (typeof pipelineStageNames)[number];

export type StageCounts = Record<string, number>;

export interface PipelineWait {
  kind: string;
  scopeKey: string;
  message: string;
}

const record = (value: unknown): Record<string, unknown> => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {});
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The stages a job reports, in their order ("waveform" only when present), with their counts by item state. */
export function pipelineStages(job: ImportJob): Array<{ name: PipelineStageName; counts: StageCounts }> {
  const stages = record(record(job.pipeline).stages);
  return pipelineStageNames
    .filter((name) => name !== 'waveform' || name in stages)
    .map((name) => {
      const counts: StageCounts = {};
      for (const [state, value] of Object.entries(record(stages[name]))) counts[state] = count(value);
      return { name, counts };
    });
}

export const stageTotal = (counts: StageCounts): number => Object.values(counts).reduce((sum, value) => sum + value, 0);

export const pipelineScanComplete = (job: ImportJob): boolean => record(job.pipeline).scan_complete === true;

export function pipelineWaits(job: ImportJob): PipelineWait[] {
  const waits = record(job.pipeline).waits;
  if (!Array.isArray(waits)) return [];
  return waits.map(record).map((wait) => ({ kind: text(wait.kind), scopeKey: text(wait.scope_key), message: text(wait.message) }));
}

function viewStatus(status: string): ImportJobStatus {
  if (status === 'cancelled' || status === 'paused' || status === 'pausing' || status === 'cancelling' || status === 'failed') return status;
  return isTerminalImportStatus(status) ? 'completed' : 'running';
}

export function pipelineTarget(job: ImportJob): string {
  const name = text(job.databaseName).trim();
  if (name) return name;
  return Array.isArray(job.roots) ? job.roots.filter((root): root is string => typeof root === 'string').join(', ') : '';
}

/** `pipelineJobView`: the job as an `ImportJobView`. */
export function pipelineJobView(job: ImportJob): ImportJobView {
  const stages = pipelineStages(job);
  const total = stages.reduce((sum, stage) => sum + stageTotal(stage.counts), 0);
  const done = stages.reduce((sum, stage) => sum + (stage.counts.ready ?? 0) + (stage.counts.blocked ?? 0) + (stage.counts.skipped ?? 0), 0);
  const progress = record(job.progress);
  const files = count(record(progress.stats).files);
  const largestStage = Math.max(0, ...stages.map((stage) => stageTotal(stage.counts)));
  const path = text(progress.path);
  const file = text(progress.file).trim() || (path ? lastPathName(path) : '');
  return {
    kind: 'pipeline',
    status: viewStatus(job.status),
    jobId: job.jobId,
    target: pipelineTarget(job),
    count: files > 0 ? files : largestStage,
    total,
    totalKnown: pipelineScanComplete(job) || isTerminalImportStatus(job.status),
    discovered: count(progress.discovered),
    pct: total === 0 ? 0 : Math.round((done / total) * 100),
    phase: 'files',
    phaseLabel: importStatusLabel(job.status),
    currentItem: file || undefined,
    currentPath: path || undefined,
    error: text(job.error) || undefined,
    failures: [],
  };
}

/** The job the task window shows: the restored one (unless terminal and dismissed), else the first running, else the first not dismissed. */
export function shownPipelineJob(jobs: readonly ImportJob[], restoredId: number | null, dismissed: ReadonlySet<number>): ImportJob | null {
  const restored = restoredId === null ? undefined : jobs.find((job) => job.jobId === restoredId);
  if (restored && (!isTerminalImportStatus(restored.status) || !dismissed.has(restored.jobId))) return restored;
  return jobs.find((job) => !isTerminalImportStatus(job.status)) ?? jobs.find((job) => !dismissed.has(job.jobId)) ?? null;
}
