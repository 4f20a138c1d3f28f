// What an answer of the analysis (embedding) status does to the import view.
import { isActiveStatus, mergeImportFailures, readImportFailures, type ImportJobView } from './importJobView';

export interface AnalysisJob {
  job_id?: unknown;
  running?: unknown;
  state?: unknown;
  stage?: unknown;
  phase?: unknown;
  current?: unknown;
  total?: unknown;
  file?: unknown;
  message?: unknown;
  error?: unknown;
  failures?: unknown;
  cancel_requested?: unknown;
  paused?: unknown;
}

export type AnalysisOutcome =
  | { type: 'none' }
  | { type: 'reset' }
  | { type: 'view'; view: ImportJobView; follow?: boolean; minimize?: boolean; show?: boolean; closeLater?: boolean };

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);
const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');
const idOf = (job: AnalysisJob): string | null =>
  typeof job.job_id === 'string' && job.job_id !== '' ? job.job_id : typeof job.job_id === 'number' ? String(job.job_id) : null;

function phaseLabelOf(job: AnalysisJob): string {
  if (job.state === 'queued') return 'Files imported · Waiting for analysis';
  if (job.phase === 'audio-analysis') return 'Files imported · Audio analysis';
  return job.stage === 'structure' ? 'Files imported · Structure index' : 'Files imported · Semantic index';
}

function runningView(view: ImportJobView | null, job: AnalysisJob): ImportJobView {
  const current = count(job.current);
  const total = count(job.total);
  const ownError = text(job.error);
  return {
    kind: 'embedding',
    jobId: idOf(job) ?? view?.jobId,
    status: job.cancel_requested === true ? 'cancelling' : job.paused === true ? 'paused' : 'running',
    target: view?.target ?? 'Background audio index',
    count: current,
    total,
    totalKnown: total > 0,
    pct: total === 0 ? 0 : Math.min(99, Math.round((current / total) * 100)),
    phase: job.stage === 'structure' ? 'structure' : 'semantic',
    phaseLabel: phaseLabelOf(job),
    currentItem: text(job.file) || text(job.message) || undefined,
    error: ownError || view?.error,
    failures: ownError ? readImportFailures(job.failures) : view?.failures ?? [],
  };
}

/** The outcome of one analysis status answer for the current view; `following` tells whether the page follows an import. */
export function followAnalysis(view: ImportJobView | null, job: AnalysisJob | null | undefined, following: boolean): AnalysisOutcome {
  const id = job ? idOf(job) : null;
  if (view?.jobId !== undefined && id !== null && String(view.jobId) !== id) return { type: 'none' };
  const running = job?.running === true;
  if (!following) {
    if (!job || !running || id === null) return view ? { type: 'reset' } : { type: 'none' };
    return { type: 'view', view: runningView(view, job), follow: true, minimize: true };
  }
  if (view && view.kind === 'scan' && isActiveStatus(view.status)) return { type: 'none' };
  if (!job) return { type: 'none' };
  if (running) return { type: 'view', view: runningView(view, job), minimize: view === null };

  const failures = readImportFailures(job.failures);
  const error = text(job.error);
  if (!view) return { type: 'none' };
  if (view.kind === 'scan') {
    if (failures.length === 0 && !error) return { type: 'none' };
    const current = count(job.current);
    return {
      type: 'view',
      show: true,
      view: {
        ...view,
        kind: 'embedding',
        // The analysis's own stage names the view from now on, not the scan's last phase.
        phase: job.stage === 'structure' ? 'structure' : 'semantic',
        phaseLabel: job.stage === 'structure' ? 'Structure index' : 'Semantic index',
        failures: mergeImportFailures(view.failures, failures),
        error: error || view.error,
        count: current > 0 ? current : view.count,
        pct: 100,
        status: job.state === 'failed' ? 'failed' : 'completed',
      },
    };
  }
  if (view.kind !== 'embedding') return { type: 'none' };
  if (job.state === 'completed') {
    // At 100 % the count is what the analysis did, not the last running answer's.
    const done = count(job.current) || view.count;
    const next: ImportJobView = { ...view, count: done, pct: 100, status: 'completed', failures: mergeImportFailures(view.failures, failures), error: error || view.error };
    const troubled = next.failures.length > 0 || Boolean(next.error);
    return { type: 'view', view: next, show: troubled, closeLater: !troubled };
  }
  if (job.state === 'failed') {
    return { type: 'view', show: true, view: { ...view, status: 'failed', error: error || 'Background indexing failed.', failures: mergeImportFailures(view.failures, failures) } };
  }
  if (job.state === 'cancelled') return { type: 'reset' };
  return { type: 'none' };
}
