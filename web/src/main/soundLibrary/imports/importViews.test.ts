import { describe, expect, it } from 'vitest';
import { followAnalysis } from './analysisFollowUp';
import { dismissedImportJobsKey, dismissImportJob, readDismissedImportJobs } from './dismissedImportJobs';
import { mergeImportFailures, readImportFailures, type ImportJobView } from './importJobView';
import { cleanImportPaths, importTarget } from './importPaths';
import { importStatusLabel, importTaskMeta, importWindowTitle } from './importStatusTexts';
import { pipelineJobView, shownPipelineJob } from './pipelineJobView';
import { applyScanDone, applyScanProgress, freshScanView, scanProgressOf } from './scanProgress';
import type { ImportJob } from '../soundLibraryTypes';

describe('scan progress', () => {
  it.each([
    ['first of two roots, half way', { root_total: 2, root_index: 1, index: 5, total: 10 }, 1, 25, 'files', 'Importing files'],
    ['second of two roots, done', { root_total: 2, root_index: 2, index: 10, total: 10 }, 1, 100, 'files', 'Importing files'],
    ['root count remembered when missing', { root_index: 2, index: 0, total: 0 }, 4, 25, 'files', 'Importing files'],
    ['index beyond total is clamped', { root_total: 1, root_index: 1, index: 30, total: 10 }, 1, 100, 'files', 'Importing files'],
    ['root index beyond root count', { root_total: 2, root_index: 5, index: 1, total: 2 }, 1, 100, 'files', 'Importing files'],
    ['waiting for access', { root_total: 1, root_index: 1, index: 0, total: 4, phase: 'waiting' }, 1, 0, 'files', 'Waiting for file access'],
    ['semantic phase', { root_total: 1, root_index: 1, index: 1, total: 2, phase: 'clap embeddings' }, 1, 80, 'semantic', 'Semantic index'],
    ['structure phase', { root_total: 1, root_index: 1, index: 2, total: 2, phase: 'structure-index' }, 1, 99, 'structure', 'Structure index'],
  ])('%s', (_name, payload, roots, pct, phase, phaseLabel) => {
    expect(scanProgressOf(payload, roots)).toEqual({ pct, phase, phaseLabel });
  });

  it('never moves the bar back and shows no 100 % before done', () => {
    let view = freshScanView('Foley', 1);
    view = applyScanProgress(view, { root_total: 1, root_index: 1, index: 6, total: 10, stats: { files: 6 } }, 1);
    expect(view.pct).toBe(60);
    view = applyScanProgress(view, { root_total: 1, root_index: 1, index: 2, total: 10 }, 1);
    expect(view.pct).toBe(60);
    expect(view.count).toBe(6);
    view = applyScanProgress(view, { root_total: 1, root_index: 1, index: 10, total: 10 }, 1);
    expect(view.pct).toBe(99);
    expect(applyScanDone(view, { files: 10, failed: 0, failures: [] }).pct).toBe(100);
  });

  it('takes the total as known only on the last root, and keeps phase and a cancel while paused', () => {
    const view = freshScanView('2 files', 2);
    expect(applyScanProgress(view, { root_total: 2, root_index: 1, total_known: true }, 2).totalKnown).toBe(false);
    expect(applyScanProgress(view, { root_total: 2, root_index: 2, total_known: true }, 2).totalKnown).toBe(true);
    const semantic = applyScanProgress(view, { root_total: 2, root_index: 2, phase: 'clap' }, 2);
    const paused = applyScanProgress(semantic, { phase: 'paused' }, 2);
    expect([paused.status, paused.phaseLabel]).toEqual(['paused', 'Semantic index']);
    expect(applyScanProgress({ ...semantic, status: 'cancelling' }, { phase: 'paused' }, 2).status).toBe('cancelling');
  });

  it('names the current file, else the last name of its path, else keeps the root', () => {
    const view = freshScanView('x', 1);
    expect(applyScanProgress(view, { file: ' a.wav ', path: '/s/b.wav' }, 1)).toMatchObject({ currentItem: 'a.wav', currentPath: '/s/b.wav' });
    expect(applyScanProgress(view, { path: '/s/b.wav' }, 1)).toMatchObject({ currentItem: 'b.wav' });
    expect(applyScanProgress(view, { root: '/s' }, 1)).toMatchObject({ currentPath: '/s' });
  });
});

describe('done frames and failures', () => {
  it.each([
    ['records merged', { files: 3, failed: 1, failures: [{ path: '/a/x.wav', error: ' bad header ' }] }, undefined, 1],
    ['a count without records', { files: 3, failed: 2 }, '2 file(s) failed to import.', 0],
    ['nothing wrong', { files: 3, failed: 0, failures: [] }, undefined, 0],
  ])('%s', (_name, payload, error, failures) => {
    const view = applyScanDone(freshScanView('x', 1), payload);
    expect(view).toMatchObject({ status: 'completed', pct: 100, count: 3, totalKnown: true });
    expect(view.error).toBe(error);
    expect(view.failures).toHaveLength(failures);
  });

  it('reads records by their fallbacks and drops those without file or path', () => {
    expect(
      readImportFailures([
        { path: '/a/x.wav', error: ' bad ' },
        { file: 'y.wav', message: 'gone', stage: 'semantic' },
        { path: '/a/z.wav', stage: 'other' },
        { reason: 'nowhere' },
        'text',
      ]),
    ).toEqual([
      { file: 'x.wav', path: '/a/x.wav', reason: 'bad', stage: 'scan' },
      { file: 'y.wav', path: '', reason: 'gone', stage: 'semantic' },
      { file: 'z.wav', path: '/a/z.wav', reason: 'Unknown import error.', stage: 'scan' },
    ]);
  });

  it('merges without duplicates, a later duplicate taking the earlier place', () => {
    const first = { file: 'x.wav', path: '/x.wav', reason: 'bad', stage: 'scan' as const };
    const other = { file: 'y.wav', path: '/y.wav', reason: 'bad', stage: 'scan' as const };
    const again = { ...first, file: 'X.wav' };
    expect(mergeImportFailures([first, other], [again])).toEqual([again, other]);
  });
});

describe('dropped paths', () => {
  it.each([
    [['/a', ' /a ', '', '  ', '/b'], ['/a', '/b'], '2 files'],
    [['/sounds/Foley/'], ['/sounds/Foley/'], 'Foley'],
    [[' ', 7, null], [], '0 files'],
  ])('%j → %j', (given, kept, target) => {
    const paths = cleanImportPaths(given);
    expect(paths).toEqual(kept);
    expect(importTarget(paths)).toBe(target);
  });
  it('takes nothing from something that is not a list', () => expect(cleanImportPaths('/a')).toEqual([]));
});

describe('pipeline jobs', () => {
  const job = (fields: Partial<ImportJob> & Record<string, unknown>): ImportJob => ({ jobId: 1, status: 'scanning', revision: 1, databaseId: 3, ...fields });

  it('counts every stage into the percent, and done as ready, blocked and skipped', () => {
    const view = pipelineJobView(
      job({
        databaseName: 'Foley',
        pipeline: {
          stages: { dsp: { ready: 4, blocked: 1, retry_wait: 1 }, semantic: { ready: 2, skipped: 2, queued: 2 }, structure: { queued: 6 } },
          scan_complete: false,
        },
        progress: { stats: { files: 5 }, path: '/s/a.wav' },
      }),
    );
    expect(view).toMatchObject({ kind: 'pipeline', status: 'running', total: 18, pct: 50, count: 5, totalKnown: false, target: 'Foley', currentItem: 'a.wav', phaseLabel: '正在导入' });
  });

  it.each([
    ['completed_with_errors', 'completed', true],
    ['failed', 'failed', true],
    ['cancelled', 'cancelled', true],
    ['paused', 'paused', false],
    ['waiting_model', 'running', false],
    ['pipeline_queued', 'running', false],
  ])('%s shows as %s', (status, shown, known) => {
    const view = pipelineJobView(job({ status, roots: ['/a', '/b'] }));
    expect([view.status, view.totalKnown, view.pct, view.target]).toEqual([shown, known, 0, '/a, /b']);
  });

  it('counts the largest stage when no file count is sent', () => {
    expect(pipelineJobView(job({ pipeline: { stages: { dsp: { ready: 2 }, semantic: { ready: 1, queued: 4 } } } })).count).toBe(5);
  });

  it('shows the restored job, else the first unfinished, else the first not dismissed', () => {
    const jobs = [job({ jobId: 1, status: 'completed' }), job({ jobId: 2, status: 'failed' }), job({ jobId: 3, status: 'scanning' })];
    expect(shownPipelineJob(jobs, 2, new Set())?.jobId).toBe(2);
    expect(shownPipelineJob(jobs, 2, new Set([2]))?.jobId).toBe(3);
    expect(shownPipelineJob(jobs.slice(0, 2), null, new Set([1]))?.jobId).toBe(2);
    expect(shownPipelineJob(jobs.slice(0, 2), null, new Set([1, 2]))).toBeNull();
  });
});

describe('status texts', () => {
  it.each([
    ['scanning', '正在导入'],
    ['completed_with_errors', '完成，有失败项'],
    ['awaiting_revision', '源文件变化，等待重新扫描'],
    ['something_new', 'something_new'],
  ])('%s → %s', (status, text) => expect(importStatusLabel(status)).toBe(text));

  const base: ImportJobView = { ...freshScanView('Foley', 1), count: 12, pct: 40 };
  it.each([
    [{}, 'Importing files · 12 files'],
    [{ totalKnown: true }, 'Importing files · 40%'],
    [{ status: 'paused', totalKnown: true }, 'Paused · 40%'],
    [{ status: 'pausing' }, 'Pausing · 12 files'],
    [{ status: 'cancelling' }, 'Cancelling · 12 files'],
  ] as const)('meta of %j is %s', (patch, text) => expect(importTaskMeta({ ...base, ...patch })).toBe(text));

  it.each([
    ['cancelled', 'Indexing cancelled: '],
    ['cancelling', 'Stopping import: '],
    ['failed', 'Indexing failed: '],
    ['completed', 'Indexing complete: '],
    ['paused', 'Indexing: '],
  ] as const)('title of %s', (status, prefix) => expect(importWindowTitle({ status, target: 'Foley' })).toBe(`${prefix}"Foley"`));

  it.each([
    ['completed_with_errors', 'Indexing complete: "Foley"'],
    ['failed', 'Indexing failed: "Foley"'],
    ['cancelling', 'Stopping import: "Foley"'],
    ['scanning', 'Indexing: "Foley"'],
  ])('titles the window of a pipeline job that is %s like any import', (status, title) =>
    expect(importWindowTitle(pipelineJobView({ jobId: 1, status, revision: 1, databaseId: 3, databaseName: 'Foley' }))).toBe(title));
});

describe('dismissed jobs', () => {
  it('survive a reload, keep the last 100 and ignore unreadable content', () => {
    window.localStorage.clear();
    let list: number[] = [];
    for (let id = 1; id <= 105; id += 1) list = dismissImportJob(list, id);
    expect(readDismissedImportJobs()).toEqual(list);
    expect(list).toHaveLength(100);
    expect(list[0]).toBe(6);
    window.localStorage.setItem(dismissedImportJobsKey, '[1, -2, 2.5, "3", 9007199254740993, 4]');
    expect(readDismissedImportJobs()).toEqual([1, 4]);
    window.localStorage.setItem(dismissedImportJobsKey, '{broken');
    expect(readDismissedImportJobs()).toEqual([]);
    window.localStorage.clear();
  });
});

describe('analysis follow-up', () => {
  const scanDone: ImportJobView = { ...freshScanView('Foley', 1), jobId: 7, status: 'completed', pct: 100 };
  it.each([
    ['another job', scanDone, { job_id: '8', running: true }, true, 'none'],
    ['not following, nothing runs', scanDone, { job_id: '7', running: false }, false, 'reset'],
    ['a scan still running', { ...scanDone, status: 'running' }, { job_id: '7', running: true }, true, 'none'],
    ['finished scan, quiet analysis', scanDone, { job_id: '7', running: false, state: 'completed' }, true, 'none'],
  ] as const)('%s → %s', (_name, view, job, following, type) => expect(followAnalysis(view, job, following).type).toBe(type));

  it('follows a running analysis, minimized when nothing was shown', () => {
    const outcome = followAnalysis(null, { job_id: '4', running: true, current: 1, total: 3, stage: 'structure', state: 'running', file: 'a.wav' }, false);
    expect(outcome).toMatchObject({ type: 'view', follow: true, minimize: true, view: { kind: 'embedding', pct: 33, phase: 'structure', phaseLabel: 'Files imported · Structure index', target: 'Background audio index', currentItem: 'a.wav' } });
  });

  it.each([
    ['completed quietly closes later', { state: 'completed' }, 'completed', false, true],
    ['completed with failures is shown', { state: 'completed', failures: [{ path: '/a.wav', reason: 'x', stage: 'semantic' }] }, 'completed', true, undefined],
    ['failed is shown with a default error', { state: 'failed' }, 'failed', true, undefined],
  ])('after an analysis view: %s', (_name, job, status, show, closeLater) => {
    const running = { ...scanDone, kind: 'embedding' as const, status: 'running' as const };
    const outcome = followAnalysis(running, { job_id: '7', running: false, ...job }, true);
    expect(outcome).toMatchObject({ type: 'view', view: { status } });
    if (outcome.type === 'view') {
      expect(Boolean(outcome.show)).toBe(show);
      expect(Boolean(outcome.closeLater)).toBe(Boolean(closeLater));
      if (status === 'failed') expect(outcome.view.error).toBe('Background indexing failed.');
    }
  });

  it('counts at the end of an analysis what the analysis did, not what its last running answer said', () => {
    const running: ImportJobView = { ...scanDone, kind: 'embedding', status: 'running', count: 2900, total: 3064, totalKnown: true, pct: 95 };
    const ended = (current?: number) => followAnalysis(running, { job_id: '7', running: false, state: 'completed', current, total: 3064 }, true);
    expect(ended(3064)).toMatchObject({ type: 'view', view: { status: 'completed', pct: 100, count: 3064 } });
    expect(ended(undefined)).toMatchObject({ type: 'view', view: { status: 'completed', pct: 100, count: 2900 } });
  });

  it.each([
    ['structure', 'structure', 'Structure index'],
    ['semantic', 'semantic', 'Semantic index'],
    [undefined, 'semantic', 'Semantic index'],
  ])('turns a finished scan with analysis failures (stage %s) into a shown analysis view named by its stage', (stage, phase, phaseLabel) => {
    const outcome = followAnalysis({ ...scanDone, phaseLabel: 'Importing files' }, { job_id: '7', running: false, state: 'failed', stage, error: 'model missing' }, true);
    expect(outcome).toMatchObject({ type: 'view', show: true, view: { kind: 'embedding', status: 'failed', error: 'model missing', pct: 100, phase, phaseLabel } });
  });
});
