// The import-pipeline task window: polls the job list, shows one job's stages, failures and waits,
// and sends its controls; it also tells the footer about every unfinished job.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../../desktopShell';
import { isTerminalImportStatus } from '../soundImports';
import { soundLibraryKeys } from '../soundLibraryKeys';
import { soundImportsQueryOptions } from '../soundLibraryQueries';
import type { ImportJob, ScanJobAction } from '../soundLibraryTypes';
import { dismissImportJob, readDismissedImportJobs } from './dismissedImportJobs';
import { ImportErrorPager } from './ImportErrorPager';
import { importStageLabel, importStatusLabel, importWindowTitle } from './importStatusTexts';
import { controlImportJob, retryImportJob, retryImportWait } from './importTaskApi';
import { pipelineJobView, pipelineScanComplete, pipelineStages, pipelineWaits, shownPipelineJob, stageTotal, type StageCounts } from './pipelineJobView';
import { ImportWindowFrame } from './SoundImportWindow';

const record = (value: unknown): Record<string, unknown> => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {});
const message = (error: unknown): string => (error instanceof Error ? error.message : String(error));

function waitingText(job: ImportJob): string {
  if (job.status === 'paused') return '已暂停';
  return isTerminalImportStatus(job.status) ? '已停止处理' : '等待处理';
}

function StageBlock({ job, name, counts }: { job: ImportJob; name: string; counts: StageCounts }) {
  const total = stageTotal(counts);
  const ready = counts.ready ?? 0;
  const extras = [
    counts.blocked ? ` · 失败 ${counts.blocked}` : '',
    counts.retry_wait ? ` · 等待 ${counts.retry_wait}` : '',
    counts.skipped ? ` · 已跳过 ${counts.skipped}` : '',
  ].join('');
  const current = record(record(job.currentFiles)[name]);
  const file = typeof current.file === 'string' && current.file ? current.file : '';
  const below = file ? `当前文件：${file}` : total > 0 && counts.skipped === total ? '已跳过' : total > 0 && ready === total ? '已完成' : waitingText(job);
  const pct = total === 0 ? 0 : Math.floor((ready / total) * 100);
  return (
    <div className="import-stage" data-stage={name}>
      <div className="sound-import-line">
        <span>
          {importStageLabel(name)}：完成 {ready} / {total}
          {extras}
        </span>
        <span>{pct}%</span>
      </div>
      <div className="sound-import-track">
        <div className="sound-import-bar is-still" style={{ width: `${pct}%` }} />
      </div>
      <div className="sound-import-line sound-import-current">{below}</div>
    </div>
  );
}

function ScanStage({ job, count }: { job: ImportJob; count: number }) {
  const complete = pipelineScanComplete(job);
  const terminal = isTerminalImportStatus(job.status);
  const state = complete ? '扫描完成' : terminal ? '扫描已停止' : job.status === 'paused' ? '扫描已暂停' : '仍在扫描';
  const scanning = !complete && !terminal && job.status === 'scanning';
  const file = typeof record(job.progress).file === 'string' ? String(record(job.progress).file) : '';
  return (
    <div className="import-stage" data-stage="scan">
      <div className="sound-import-line">
        文件扫描：已入库 {count} · {state}
      </div>
      <div className={`sound-import-track${complete ? '' : ' is-unknown'}`}>
        <div className={`sound-import-bar${scanning ? '' : ' is-still'}`} style={complete ? { width: '100%' } : undefined} />
      </div>
      <div className="sound-import-line sound-import-current">{complete ? '扫描完成' : scanning && file ? `当前文件：${file}` : waitingText(job)}</div>
    </div>
  );
}

export function ImportTaskList() {
  const queryClient = useQueryClient();
  const imports = useQuery(soundImportsQueryOptions());
  const [dismissed, setDismissed] = useState<number[]>(readDismissedImportJobs);
  const [restoredId, setRestoredId] = useState<number | null>(null);
  const [open, setOpen] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const jobs = useMemo(() => (imports.data?.enabled === true && Array.isArray(imports.data.jobs) ? imports.data.jobs : []), [imports.data]);
  const dismissedSet = useMemo(() => new Set(dismissed), [dismissed]);
  const shown = shownPipelineJob(jobs, restoredId, dismissedSet);
  const shownView = shown ? pipelineJobView(shown) : null;

  const refreshList = () => void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.imports });

  // The database list follows every change of the set of jobs and their statuses.
  const statusSignature = jobs.map((job) => `${job.jobId}:${job.status}`).join(',');
  const firstSignature = useRef(true);
  useEffect(() => {
    if (firstSignature.current) {
      firstSignature.current = false;
      return;
    }
    void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.databases });
  }, [queryClient, statusSignature]);

  const stateText = JSON.stringify(shownView);
  useEffect(() => {
    if (shownView) emitPageEvent(pageEvents.soundImportState, shownView);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- sent when its content changes
  }, [stateText]);
  const tasks = jobs.filter((job) => !isTerminalImportStatus(job.status)).map(pipelineJobView);
  const tasksText = JSON.stringify(tasks);
  const sentTasks = useRef('[]');
  useEffect(() => {
    if (tasksText === sentTasks.current) return;
    sentTasks.current = tasksText;
    emitPageEvent(pageEvents.soundImportTasks, tasks);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- sent when its content changes
  }, [tasksText]);

  const run = (work: () => Promise<unknown>) => {
    setActionError(null);
    work().then(refreshList, (error: unknown) => setActionError(message(error)));
  };
  const jobsRef = useRef(jobs);
  jobsRef.current = jobs;
  const shownRef = useRef(shown);
  shownRef.current = shown;

  useEffect(() => {
    const stopOpen = listenPageEvent(pageEvents.openImportTasks, () => {
      setOpen(true);
      refreshList();
    });
    const stopControl = listenPageEvent(pageEvents.soundImportControl, ({ action, jobId }) => {
      const addressed = jobId === undefined || jobId === null ? shownRef.current : jobsRef.current.find((job) => String(job.jobId) === String(jobId));
      if (!addressed) return;
      if (action === 'restore') {
        setRestoredId(addressed.jobId);
        setOpen(true);
        return;
      }
      if (action === 'pause' || action === 'resume' || action === 'cancel') run(() => controlImportJob(addressed.jobId, action as ScanJobAction));
    });
    return () => {
      stopOpen();
      stopControl();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- listeners read the latest through refs
  }, []);

  if (!open || !shown || !shownView) return null;
  const terminal = isTerminalImportStatus(shown.status);
  const stages = pipelineStages(shown);
  const hasErrors = shown.status === 'completed_with_errors' || shown.status === 'failed' || stages.some((stage) => (stage.counts.blocked ?? 0) > 0);
  const close = () => {
    if (terminal) {
      setDismissed((list) => dismissImportJob(list, shown.jobId));
      setRestoredId(null);
      emitPageEvent(pageEvents.soundImportState, null);
    }
    setOpen(false);
  };
  const paused = shown.status === 'paused' || shown.status === 'pausing';
  return (
    <ImportWindowFrame title={importWindowTitle(shownView)} onMinimize={() => setOpen(false)} className="import-task-window">
      <div className="sound-import-body import-task-body">
        <div className="sound-import-line">{importStatusLabel(shown.status)}</div>
        <ScanStage job={shown} count={shownView.count} />
        {stages.map((stage) => (
          <StageBlock key={stage.name} job={shown} name={stage.name} counts={stage.counts} />
        ))}
        <div className="import-task-note">
          {pipelineScanComplete(shown) ? '扫描完成，以上为本次导入的累计进度。' : terminal ? '扫描未完成，以上为停止时已入库文件的进度。' : '扫描尚未完成，总数会随文件发现继续增加。'}
        </div>
        {pipelineWaits(shown).map((wait) => (
          <div className="import-task-wait" key={`${wait.kind}:${wait.scopeKey}`}>
            <span>{wait.message}</span>
            <button type="button" onClick={() => run(async () => {
              await retryImportWait(shown.jobId, wait.kind, wait.scopeKey);
              await queryClient.invalidateQueries({ queryKey: ['sound-library', 'imports', shown.jobId] });
            })}>
              重新检查等待项
            </button>
          </div>
        ))}
        {terminal && hasErrors && (
          <div className="import-task-errors">
            <h3>导入失败详情</h3>
            <ImportErrorPager jobId={shown.jobId} />
            {shown.status !== 'cancelled' && (
              <button type="button" onClick={() => run(() => retryImportJob(shown.jobId))}>
                重试失败项
              </button>
            )}
          </div>
        )}
        {actionError && <div className="sound-import-error">{actionError}</div>}
        <div className="sound-import-actions">
          {terminal ? (
            <button type="button" onClick={close}>
              关闭
            </button>
          ) : (
            <>
              {shown.status !== 'pipeline_queued' && (
                <button type="button" onClick={() => run(() => controlImportJob(shown.jobId, paused ? 'resume' : 'pause'))}>
                  {paused ? '继续' : '暂停'}
                </button>
              )}
              <button type="button" onClick={() => run(() => controlImportJob(shown.jobId, 'cancel'))}>
                取消
              </button>
            </>
          )}
        </div>
      </div>
    </ImportWindowFrame>
  );
}
