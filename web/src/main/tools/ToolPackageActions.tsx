// The actions block of an item: its job with progress and job buttons, the error line, and the
// install / verify / repair / uninstall footer with the uninstall confirmation.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useLang, type Lang } from '../../desktopShell';
import { formatToolBytes } from './formatToolBytes';
import { applyToolActionAnswer, runToolAction } from './toolAction';
import { shownToolErrorCode } from './toolErrorCode';
import { toolErrorText, toolJobActionLabel, toolJobStateLabel, toolsPanelTexts as texts, uninstallQuestion } from './toolsTexts';
import { isActiveToolJob, isOpenToolJob, type ToolJob } from './toolsTypes';

export interface ToolPackageActionsProps {
  packageId: string;
  version: string;
  sizeBytes: number;
  installationId?: string;
  installationStatus?: string;
  downloadAvailable: boolean;
  job?: ToolJob;
}

export function ToolPackageActions({ packageId, version, sizeBytes, installationId, installationStatus, downloadAvailable, job }: ToolPackageActionsProps) {
  const { lang } = useLang();
  const queryClient = useQueryClient();
  const [confirming, setConfirming] = useState(false);
  const mutation = useMutation({
    mutationFn: (action: string) => runToolAction(action, { packageId, version, installationId, job }),
    onSuccess: (answer) => {
      setConfirming(false);
      applyToolActionAnswer(queryClient, answer);
    },
  });
  const run = (action: string) => mutation.mutate(action);

  const busy = mutation.isPending || Boolean(job && (isActiveToolJob(job) || job.requestedAction));
  const jobOpen = Boolean(job && isOpenToolJob(job));
  const installed = Boolean(installationStatus) && installationStatus !== 'not_managed';
  const corrupt = installationStatus === 'corrupt';
  const errorCode = shownToolErrorCode(mutation.error, job);
  const showError = mutation.isError || Boolean(errorCode);

  return (
    <div className="tools-actions">
      {job ? <ToolJobBlock job={job} lang={lang} requestRunning={mutation.isPending} onAction={run} /> : null}
      {showError ? (
        <p className="tools-error" role="alert">
          {toolErrorText(errorCode, lang)}
        </p>
      ) : null}
      <div className="tools-actions-footer">
        {installed ? (
          <>
            <span className="tools-status">{(corrupt ? texts.needsRepair : texts.installed)[lang]}</span>
            <div className="tools-buttons">
              <button type="button" className="tools-button" disabled={busy || jobOpen} onClick={() => run('verify')}>
                {texts.verify[lang]}
              </button>
              {corrupt ? (
                <button type="button" className="tools-button" disabled={busy || !downloadAvailable} onClick={() => run('repair')}>
                  {texts.repair[lang]}
                </button>
              ) : null}
              <button type="button" className="tools-button danger" disabled={busy} onClick={() => setConfirming(true)}>
                {texts.uninstall[lang]}
              </button>
            </div>
          </>
        ) : (
          <>
            <span className="tools-status">{(downloadAvailable ? texts.storedLocally : texts.sourcePending)[lang]}</span>
            {jobOpen ? null : (
              <button type="button" className="tools-button primary" disabled={busy || !downloadAvailable} onClick={() => run('install')}>
                {texts.download[lang]}
              </button>
            )}
          </>
        )}
      </div>
      {confirming ? (
        <UninstallConfirmation
          lang={lang}
          size={formatToolBytes(sizeBytes)}
          busy={busy}
          onConfirm={() => run('remove')}
          onKeep={() => setConfirming(false)}
        />
      ) : null}
    </div>
  );
}

function ToolJobBlock({ job, lang, requestRunning, onAction }: { job: ToolJob; lang: Lang; requestRunning: boolean; onAction: (action: string) => void }) {
  const speed = job.bytesPerSecond > 0 ? ` · ${formatToolBytes(job.bytesPerSecond)}/s` : '';
  const showsProgress = job.state !== 'completed' && job.state !== 'cancelled';
  return (
    <div className="tools-job" role="group" aria-label={texts.taskLabel[lang]} data-state={job.state}>
      <div className="tools-job-head">
        <span className="tools-job-state">{toolJobStateLabel(job.state, lang)}</span>
        <span className="tools-job-bytes">
          {formatToolBytes(job.completedBytes)} / {formatToolBytes(job.totalBytes)}
          {speed}
        </span>
      </div>
      {showsProgress ? (
        <>
          <progress className="tools-progress" aria-label={texts.progressLabel[lang]} max={job.totalBytes > 0 ? job.totalBytes : 1} value={job.completedBytes} />
          {job.currentFile ? <span className="tools-job-file">{job.currentFile}</span> : null}
        </>
      ) : null}
      {job.actions.length > 0 ? (
        <div className="tools-buttons">
          {job.actions.map((action) => (
            <button key={action} type="button" className="tools-button" disabled={requestRunning} onClick={() => onAction(action)}>
              {toolJobActionLabel(action, lang)}
            </button>
          ))}
        </div>
      ) : null}
      {job.requestedAction ? <p className="tools-job-note">{texts.stopping[lang]}</p> : null}
    </div>
  );
}

function UninstallConfirmation({ lang, size, busy, onConfirm, onKeep }: { lang: Lang; size: string; busy: boolean; onConfirm: () => void; onKeep: () => void }) {
  const confirmRef = useRef<HTMLButtonElement>(null);
  useEffect(() => confirmRef.current?.focus(), []);
  return (
    <div className="tools-confirm" role="alertdialog" aria-label={texts.confirmUninstall[lang]}>
      <p>{uninstallQuestion(size, lang)}</p>
      <div className="tools-buttons">
        <button ref={confirmRef} type="button" className="tools-button danger" disabled={busy} onClick={onConfirm}>
          {texts.confirmUninstall[lang]}
        </button>
        <button type="button" className="tools-button" onClick={onKeep}>
          {texts.keep[lang]}
        </button>
      </div>
    </div>
  );
}
