// How a scan's events move its view: the progress formula over roots and phases, and the
// changes that the started, paused, resumed, done and error events make.
import { mergeImportFailures, readImportFailures, lastPathName, type ImportJobStatus, type ImportJobView, type ImportPhase } from './importJobView';

const numberOr = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface ScanProgress {
  pct: number;
  phase: ImportPhase;
  phaseLabel: string;
}

/** The percent, phase and label of a `scan.progress` payload; `rememberedRoots` stands in for a missing root count. */
export function scanProgressOf(payload: Record<string, unknown>, rememberedRoots: number): ScanProgress {
  const roots = Math.max(1, numberOr(payload.root_total, 0) || rememberedRoots);
  const rootNumber = Math.max(1, numberOr(payload.root_index, 0));
  const total = numberOr(payload.total, 0);
  const fraction = total === 0 ? 0 : clamp(numberOr(payload.index, 0) / total, 0, 1);
  const position = Math.min(roots, Math.max(0, rootNumber - 1 + fraction));
  const phaseText = typeof payload.phase === 'string' ? payload.phase : '';
  if (phaseText.startsWith('structure')) return { pct: 90 + Math.round(fraction * 9), phase: 'structure', phaseLabel: 'Structure index' };
  if (phaseText.startsWith('clap')) return { pct: 70 + Math.round(fraction * 20), phase: 'semantic', phaseLabel: 'Semantic index' };
  const phaseLabel = phaseText === 'waiting' ? 'Waiting for file access' : 'Importing files';
  return { pct: Math.round((position / roots) * 100), phase: 'files', phaseLabel };
}

/** A fresh view of a scan of `total` roots. */
export function freshScanView(target: string, total: number): ImportJobView {
  return { kind: 'scan', status: 'running', phase: 'files', phaseLabel: 'Importing files', count: 0, pct: 0, total, totalKnown: false, target, failures: [] };
}

/** The view after a `scan.progress` payload: the bar never goes back and stays below 100 until done. */
export function applyScanProgress(view: ImportJobView, payload: Record<string, unknown>, rememberedRoots: number): ImportJobView {
  const progress = scanProgressOf(payload, rememberedRoots);
  const stats = payload.stats !== null && typeof payload.stats === 'object' ? (payload.stats as Record<string, unknown>) : {};
  const files = numberOr(stats.files, 0);
  const next: ImportJobView = { ...view, pct: Math.max(view.pct, Math.min(99, progress.pct)) };
  if (files > 0) next.count = files;
  if (typeof payload.discovered === 'number') next.discovered = payload.discovered;
  if (typeof payload.elapsed === 'number') next.elapsed = payload.elapsed;
  if (typeof payload.total_known === 'boolean' && numberOr(payload.root_index, 0) === numberOr(payload.root_total, Number.NaN)) {
    next.totalKnown = payload.total_known;
  }
  const file = typeof payload.file === 'string' ? payload.file.trim() : '';
  const path = typeof payload.path === 'string' && payload.path !== '' ? payload.path : '';
  const root = typeof payload.root === 'string' && payload.root !== '' ? payload.root : '';
  const item = file || (path ? lastPathName(path) : '');
  if (item) next.currentItem = item;
  if (path || root) next.currentPath = path || root;
  if (payload.phase === 'paused') {
    if (view.status !== 'cancelling') next.status = 'paused';
  } else {
    next.phase = progress.phase;
    next.phaseLabel = progress.phaseLabel;
  }
  return next;
}

/** The view after `scan.done`: complete, with the payload's failures merged in. */
export function applyScanDone(view: ImportJobView, payload: Record<string, unknown>): ImportJobView {
  const files = numberOr(payload.files, 0);
  const failed = numberOr(payload.failed, 0);
  const records = readImportFailures(payload.failures);
  const next: ImportJobView = { ...view, status: 'completed', pct: 100, totalKnown: true, failures: mergeImportFailures(view.failures, records) };
  if (files > 0) next.count = files;
  if (failed > 0 && records.length === 0) next.error = `${failed} file(s) failed to import.`;
  return next;
}

/** The status a `scan.started` payload gives the view. */
export function startedStatus(status: unknown): ImportJobStatus {
  return status === 'cancelling' || status === 'paused' ? status : 'running';
}

/** Statuses of a `scan.started` with `resumed` that make a page follow a job it did not start. */
export const followableStartedStatuses = ['running', 'queued', 'paused', 'pausing', 'cancelling'];

/** The status that the plain state events set. */
export const statusOfStateEvent: Readonly<Record<string, ImportJobStatus>> = {
  'scan.paused': 'paused',
  'scan.pause_requested': 'pausing',
  'scan.resumed': 'running',
  'scan.cancel_requested': 'cancelling',
};

export const terminalScanEvents = new Set(['scan.done', 'scan.error', 'scan.cancelled']);
