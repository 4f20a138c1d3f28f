// The sound-learning tab: status, the learning switch (saved on Apply), the metrics, and the data
// row with export, import and clearing, each after a confirmation. One action runs at a time.
import { useCallback, useRef, useState, type ChangeEvent } from 'react';
import type { PersonalizationImportJob, PersonalizationSettings, PersonalizationStats } from '../../../design-shell/chat/personalizationApi';
import { SettingsSwitch } from '../controls/SettingsSwitch';
import { LearningConfirmDialog } from './LearningConfirmDialog';
import type { LearningImporter } from './learningImporter';
import { LearningMetrics } from './LearningMetrics';
import { hasSelections, importProgressPercent, isMatching, reportCounts } from './learningMetrics';
import { learningImportAccept, learningTexts, type LearningTextKey } from './learningTexts';
import { useImportPolling } from './useImportPolling';

export type LearningAction = 'toggle' | 'reset' | 'export' | 'import';
type Confirmation = 'export' | 'reset' | 'import';

export interface LearningSettingsProps {
  settings: PersonalizationSettings;
  stats: PersonalizationStats;
  lang: 'en' | 'zh';
  onToggle: (enabled: boolean) => void | Promise<void>;
  onReset: () => Promise<void>;
  onExport: () => Promise<void>;
  importer?: LearningImporter;
  className?: string;
}

export function LearningSettings({ settings, stats, lang, onToggle, onReset, onExport, importer, className }: LearningSettingsProps) {
  const text = (key: LearningTextKey) => learningTexts[lang][key];
  const numberFormat = new Intl.NumberFormat(lang === 'zh' ? 'zh-CN' : 'en-US');
  const format = (value: number) => numberFormat.format(value);
  const [action, setAction] = useState<LearningAction | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [job, setJob] = useState<PersonalizationImportJob | null>(null);
  const actionRef = useRef<LearningAction | null>(null);
  const fileInputRef = useRef<HTMLInputElement>(null);
  const failed = learningTexts[lang].actionFailed;

  const run = async (name: LearningAction, work: () => Promise<boolean | void>) => {
    if (actionRef.current !== null) return;
    actionRef.current = name;
    setAction(name);
    setError(null);
    try {
      // A work that answers false keeps the confirmation open (an import that was started).
      if ((await work()) !== false) setConfirmation(null);
    } catch {
      setError(failed);
    } finally {
      actionRef.current = null;
      setAction(null);
    }
  };

  const endImport = useCallback((message: string | null) => {
    setJob(null);
    setConfirmation(null);
    setError(message);
  }, []);

  useImportPolling(job, {
    poll: (jobId) => (importer ? importer.poll(jobId) : Promise.reject(new Error('no importer'))),
    onJob: setJob,
    onFailed: () => endImport(failed),
    onCancelled: () => endImport(null),
  });

  const started = (next: PersonalizationImportJob) => {
    // A job may end before its first poll: a failure is shown, a cancellation is not.
    if (next.state === 'failed') throw new Error('import failed');
    if (next.state === 'cancelled') return false;
    setJob(next);
    setConfirmation('import');
    return false;
  };

  const startImport = () => {
    if (!importer || actionRef.current !== null) return;
    if (!importer.pickPath) {
      fileInputRef.current?.click();
      return;
    }
    const { pickPath } = importer;
    void run('import', async () => {
      const path = await pickPath();
      if (path === null) return false;
      return started(await importer.startFromPath(path));
    });
  };

  const fileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file || !importer) return;
    void run('import', async () => started(await importer.startFromFile(file)));
  };

  const cancel = () => {
    if (actionRef.current !== null) return;
    if (job && importer) void importer.cancel(job.jobId).catch(() => undefined);
    setJob(null);
    setConfirmation(null);
  };

  const busy = action !== null;
  const matching = isMatching(job);
  const counts = reportCounts(job?.report);

  return (
    <div className={`learning-settings${className ? ` ${className}` : ''}`}>
      <div className={`learning-content${confirmation !== null ? ' blurred' : ''}`} aria-hidden={confirmation !== null}>
        <div className="pref-section-head">
          <h3>{text('title')}</h3>
          <span className={`pref-pill${settings.enabled ? ' accent' : ''}`}>{text(settings.enabled ? 'active' : 'paused')}</span>
        </div>
        <p className="pref-section-desc">{text('description')}</p>
        <div className="pref-row">
          <div className="pref-row-text">
            <div className="pref-row-title">{text('learningTitle')}</div>
            <div className="pref-row-desc">{text(settings.enabled ? 'learningOn' : 'learningOff')}</div>
          </div>
          <div className="pref-row-control">
            <SettingsSwitch label={text('learningTitle')} checked={settings.enabled} disabled={busy} onChange={(enabled) => void run('toggle', async () => onToggle(enabled))} />
          </div>
        </div>
        <LearningMetrics stats={stats} text={text} format={format} />
        <div className="pref-row learning-data">
          <div className="pref-row-text">
            <div className="pref-row-title">{text('dataTitle')}</div>
            <div className="pref-row-desc">{text('dataDescription')}</div>
            {settings.profileId && <div className="pref-row-desc mono">{`${text('profile')}: ${settings.profileId}`}</div>}
          </div>
          <div className="pref-row-control">
            <button type="button" className="pref-button" disabled={busy} onClick={() => setConfirmation('export')}>
              {text('export')}
            </button>
            {importer && (
              <button type="button" className="pref-button" disabled={busy} onClick={startImport}>
                {action === 'import' && confirmation === null ? text('working') : text('import')}
              </button>
            )}
            <button type="button" className="pref-button danger" disabled={busy || !hasSelections(stats)} onClick={() => setConfirmation('reset')}>
              {text('reset')}
            </button>
          </div>
        </div>
        {error !== null && (
          <p className="pref-error" role="alert">
            {error}
          </p>
        )}
        {importer && !importer.pickPath && <input ref={fileInputRef} type="file" hidden accept={learningImportAccept} onChange={fileChosen} data-testid="learning-import-file" />}
      </div>
      {confirmation === 'export' && (
        <LearningConfirmDialog
          title={text('exportTitle')}
          cancelLabel={text('cancel')}
          confirmLabel={busy ? text('working') : text('exportConfirm')}
          confirmDisabled={false}
          busy={busy}
          focusCancel={false}
          onCancel={cancel}
          onConfirm={() => void run('export', onExport)}
        >
          <p>{text('exportDescription')}</p>
        </LearningConfirmDialog>
      )}
      {confirmation === 'reset' && (
        <LearningConfirmDialog
          danger
          title={text('resetTitle')}
          cancelLabel={text('cancel')}
          confirmLabel={busy ? text('working') : text('resetConfirm')}
          confirmDisabled={false}
          busy={busy}
          focusCancel={false}
          onCancel={cancel}
          onConfirm={() => void run('reset', onReset)}
        >
          <p>{text('resetDescription')}</p>
        </LearningConfirmDialog>
      )}
      {confirmation === 'import' && job && (
        <LearningConfirmDialog
          title={text(matching ? 'importMatchingTitle' : 'importTitle')}
          cancelLabel={text('cancel')}
          confirmLabel={busy ? text('working') : text('importConfirm')}
          confirmDisabled={matching}
          busy={busy}
          focusCancel={matching}
          onCancel={cancel}
          onConfirm={() =>
            void run('import', async () => {
              if (!importer) return;
              await importer.commit(job.jobId);
              setJob(null);
            })
          }
        >
          {matching ? (
            <>
              <p>{text('importMatchingDescription')}</p>
              <progress max={100} value={importProgressPercent(job)} aria-label={text('importMatchingTitle')} />
              {job.progress.total > 0 && <div className="learning-progress-count">{`${format(job.progress.done)} / ${format(job.progress.total)}`}</div>}
            </>
          ) : (
            <>
              <p>{text(job.report?.restore === true ? 'importRestoreDescription' : 'importDescription')}</p>
              <dl className="learning-report">
                {(
                  [
                    ['importExact', counts.exact, 'soundUnit'],
                    ['importSimilar', counts.similar, 'soundUnit'],
                    ['importTasteOnly', counts.tasteOnly, 'soundUnit'],
                    ['importUnmatched', counts.unmatched, 'soundUnit'],
                    ['importLayouts', counts.layouts, 'importLayoutUnit'],
                  ] as const
                ).map(([label, value, unit]) => (
                  <div key={label} data-report={label}>
                    <dt>{text(label)}</dt>
                    <dd>{`${format(value)} ${text(unit)}`.trim()}</dd>
                  </div>
                ))}
              </dl>
              {job.report?.alreadyImported === true && <p className="pref-status muted">{text('importAlready')}</p>}
            </>
          )}
        </LearningConfirmDialog>
      )}
    </div>
  );
}
