// The modal that starts a UCS classification of one database, in local or hybrid mode.
import { useEffect, useId, useRef, useState } from 'react';
import { useModalDialog } from '../../design-shell';
import { ApiError, useLang } from '../../desktopShell';
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import { isFinishedJobStatus, useStartUcsJob, useUcsJob } from '../soundLibrary/ucsJobQueries';
import { ucsErrorText } from './ucsJobTexts';
import { ucsJobPanelTexts } from './ucsJobPanelTexts';
import type { UcsJobFollowing } from './useUcsJobFollowing';

type Mode = 'local' | 'hybrid';

export interface UcsStartDialogProps {
  database: SoundDatabase;
  following: UcsJobFollowing;
  onClose: () => void;
}

export function UcsStartDialog({ database, following, onClose }: UcsStartDialogProps) {
  const { t, lang } = useLang();
  const texts = ucsJobPanelTexts(lang);
  const titleId = useId();
  const [mode, setMode] = useState<Mode>('local');
  const dialog = useRef<HTMLDivElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;

  const { followedId, activeJob, follow } = following;
  const followedQuery = useUcsJob(followedId);
  const start = useStartUcsJob();

  // Focus moves into the dialog and goes back to where it was when the dialog closes.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialog.current?.querySelector<HTMLElement>('input:checked, button')?.focus();
    return () => before?.focus();
  }, []);

  // Escape closes the dialog alone; what lies behind it stays still while it is open.
  useModalDialog(() => latestClose.current(), dialog);

  const followedJob = followedQuery.data?.job;
  const followedGone = followedQuery.error instanceof ApiError && followedQuery.error.status === 404;
  const restoring = followedId !== null && followedJob === undefined && !followedGone;
  const followedRunning = followedJob !== undefined && !isFinishedJobStatus(followedJob.status);
  const activePending = activeJob.isPending || activeJob.isFetching;
  const startDisabled = start.isPending || activePending || activeJob.isError || followedRunning || restoring;

  const onStart = () => {
    if (startDisabled) return;
    start.mutate(
      { databaseIds: [database.id], mode },
      {
        onSuccess: (answer) => {
          follow(String(answer.job.id));
          latestClose.current();
        },
        onError: () => void activeJob.refetch(),
      },
    );
  };

  const error = start.error ?? (activeJob.isError ? activeJob.error : null);
  return (
    <div className="ucs-dialog-backdrop">
      <div ref={dialog} className="ucs-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId}>{t('dbMenuAiUcs')}</h2>
        <p className="ucs-dialog-target">
          {texts.targetDatabase}
          {texts.colon}
          <strong>{database.name}</strong>
        </p>
        <fieldset className="ucs-dialog-modes" disabled={start.isPending}>
          <legend>{texts.analysisMode}</legend>
          {(
            [
              ['local', texts.localMode, texts.localModeDescription],
              ['hybrid', texts.hybridMode, texts.hybridModeDescription],
            ] as const
          ).map(([value, label, description]) => (
            <label key={value} className="ucs-dialog-mode">
              <input type="radio" name={`${titleId}-mode`} value={value} checked={mode === value} onChange={() => setMode(value)} />
              <span>
                <strong>{label}</strong>
                <small>{description}</small>
              </span>
            </label>
          ))}
        </fieldset>
        {(activePending || restoring) && <p className="ucs-dialog-note">{texts.checking}</p>}
        {followedRunning && <p className="ucs-dialog-note">{texts.jobActive}</p>}
        {error && (
          <div className="ucs-dialog-error" role="alert">
            <span>{ucsErrorText(error, lang)}</span>
            {activeJob.isError && (
              <button type="button" onClick={() => void activeJob.refetch()}>
                {texts.retryConnection}
              </button>
            )}
          </div>
        )}
        <div className="ucs-dialog-buttons">
          <button type="button" onClick={() => latestClose.current()}>
            {texts.close}
          </button>
          <button type="button" className="primary" disabled={startDisabled} onClick={onStart}>
            {start.isPending ? texts.starting : texts.start}
          </button>
        </div>
      </div>
    </div>
  );
}
