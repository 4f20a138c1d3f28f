// The followed UCS job: the progress card at the bottom right with its controls, and the chip
// that stands for it in the footer's task area (or in the card's place while minimized).
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { ApiError, useLang } from '../../desktopShell';
import { controlUcsJob } from '../soundLibrary/soundLibraryApi';
import { soundLibraryKeys } from '../soundLibrary/soundLibraryKeys';
import type { UcsJob, UcsJobAnswer } from '../soundLibrary/soundLibraryTypes';
import { isFinishedJobStatus, useCancelUcsJob, useUcsJob } from '../soundLibrary/ucsJobQueries';
import { ucsErrorText, ucsJobMessageText, ucsJobPercent, ucsJobStatusText, ucsJobTitle } from './ucsJobTexts';
import { ucsJobPanelTexts } from './ucsJobPanelTexts';
import type { UcsJobFollowing } from './useUcsJobFollowing';

export interface UcsJobProgressProps {
  jobId: string;
  following: UcsJobFollowing;
  collapsedContainer: HTMLElement | null;
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function UcsJobProgress({ jobId, following, collapsedContainer }: UcsJobProgressProps) {
  const { lang } = useLang();
  const texts = ucsJobPanelTexts(lang);
  const client = useQueryClient();
  const jobQuery = useUcsJob(jobId);
  const control = useMutation({
    mutationFn: (action: 'pause' | 'resume') => controlUcsJob(jobId, action),
    onSuccess: (answer: UcsJobAnswer) => client.setQueryData(soundLibraryKeys.ucsJob(jobId), answer),
    // The panel shows the failure in its own words.
    meta: { ownErrorHandler: true },
  });
  const cancel = useCancelUcsJob();
  const { reset: resetCancel } = cancel;
  // A cancel error belongs to the job it was sent for.
  useEffect(() => resetCancel(), [jobId, resetCancel]);

  const job: UcsJob | undefined = jobQuery.data?.job;
  const gone = jobQuery.error instanceof ApiError && jobQuery.error.status === 404;
  const finished = isFinishedJobStatus(job?.status);
  const status = job?.status;
  const statusText = ucsJobStatusText(job, lang);
  const percent = ucsJobPercent(job);
  const total = count(job?.total);
  const title = ucsJobTitle(job);
  const busy = control.isPending || cancel.isPending;
  const error = control.error ?? cancel.error ?? (gone ? null : jobQuery.error);
  const { minimized, setMinimized, dismiss } = following;

  const retryConnection = () => {
    control.reset();
    cancel.reset();
    void jobQuery.refetch();
  };

  const chipShown = status !== 'cancelled' && status !== 'cancelling' && (collapsedContainer !== null || minimized);
  const chip = chipShown ? (
    <button type="button" className="ucs-job-chip" aria-label={texts.showProgress} title={texts.showProgress} onClick={() => setMinimized(false)}>
      <span className="ucs-job-chip-title">{title}</span>
      <span className="ucs-job-chip-status">{percent === null ? statusText : `${statusText} · ${percent}%`}</span>
    </button>
  ) : null;

  const message = ucsJobMessageText(job, lang);
  const errors = job?.errors ?? [];
  return (
    <>
      {chip && collapsedContainer ? createPortal(chip, collapsedContainer) : null}
      {chip && !collapsedContainer && minimized ? <div className="ucs-job-chip-card">{chip}</div> : null}
      {!minimized && (
        <section className="ucs-job-panel" aria-label={texts.panelLabel}>
          <header className="ucs-job-panel-header">
            <strong>AI · {title}</strong>
            <button type="button" onClick={() => setMinimized(true)}>
              {texts.minimize}
            </button>
          </header>
          <p className="ucs-job-status">{total > 0 ? `${statusText} · ${count(job?.processed)} / ${total}` : statusText}</p>
          {job && !finished && <p className="ucs-job-note">{texts.runningNote}</p>}
          {total > 0 && (
            <>
              <progress className="ucs-job-progress" aria-label={texts.progress} max={100} value={percent ?? 0} />
              <p className="ucs-job-counts">{texts.counts(count(job?.classified), count(job?.skipped), count(job?.failed))}</p>
            </>
          )}
          {job && !finished && count(job.processed) === 0 && <p className="ucs-job-note">{texts.firstBatch}</p>}
          {message && (status === 'failed' ? <p role="alert">{message}</p> : <p className="ucs-job-message">{message}</p>)}
          {errors.length > 0 && (
            <div className="ucs-job-failures">
              <strong>{texts.failureDetails}</strong>
              <ul>
                {errors.slice(0, 5).map((failure, index) => (
                  <li key={`${failure.asset_id}-${index}`}>{`${failure.name}: ${failure.message}`}</li>
                ))}
              </ul>
            </div>
          )}
          {error && (
            <div className="ucs-job-error" role="alert">
              <span>{ucsErrorText(error, lang)}</span>
              <button type="button" onClick={retryConnection}>
                {texts.retryConnection}
              </button>
            </div>
          )}
          <div className="ucs-job-buttons">
            {job && !finished && status !== 'cancelling' && (
              <button type="button" disabled={busy || status === 'pausing'} onClick={() => control.mutate(status === 'paused' ? 'resume' : 'pause')}>
                {status === 'paused' ? texts.resume : texts.pause}
              </button>
            )}
            {job && !finished && (
              <button type="button" disabled={busy || status === 'cancelling'} onClick={() => cancel.mutate(jobId)}>
                {texts.cancel}
              </button>
            )}
            {(finished || gone) && (
              <button type="button" onClick={() => dismiss(jobId)}>
                {texts.dismiss}
              </button>
            )}
          </div>
        </section>
      )}
    </>
  );
}
