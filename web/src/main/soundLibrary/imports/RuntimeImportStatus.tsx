// The import line in the status footer's background-task area, with its controls, and the
// multi-import popover when several databases import at once.
import { useEffect, useRef, useState } from 'react';
import { Icon } from '../../../design-shell/Icon';
import { emitPageEvent, pageEvents, useLang } from '../../../desktopShell';
import type { ImportJobView } from './importJobView';
import { importTaskMeta } from './importStatusTexts';
import './imports.css';

type ControlAction = 'pause' | 'resume' | 'cancel' | 'restore';

const sendControl = (action: ControlAction, view: ImportJobView) =>
  emitPageEvent(pageEvents.soundImportControl, view.jobId === undefined ? { action } : { action, jobId: view.jobId });

function ControlButton({ icon, tooltip, label, disabled, danger, onClick }: { icon: string; tooltip: string; label: string; disabled?: boolean; danger?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={`import-task-control${danger ? ' is-danger' : ''}`} title={tooltip} aria-label={label} disabled={disabled} onClick={onClick}>
      <Icon name={icon} />
    </button>
  );
}

/** `ImportTaskControls`: pause or resume, and cancel, of one job. */
export function ImportTaskControls({ view }: { view: ImportJobView }) {
  const named = (label: string) => (view.target ? `${label}: ${view.target}` : label);
  const working = view.status === 'running' || view.status === 'pausing' || view.status === 'paused';
  return (
    <>
      {working &&
        (view.status === 'running' ? (
          <ControlButton icon="pause" tooltip="暂停导入" label={named('Pause import')} onClick={() => sendControl('pause', view)} />
        ) : (
          <ControlButton icon="play" tooltip="继续导入" label={named('Resume import')} onClick={() => sendControl('resume', view)} />
        ))}
      {(working || view.status === 'cancelling') && (
        <ControlButton
          icon="close"
          tooltip="取消导入"
          label={named('Cancel import')}
          danger
          disabled={view.status === 'cancelling' && !view.error}
          onClick={() => sendControl('cancel', view)}
        />
      )}
    </>
  );
}

function RuntimeImportTasks({ tasks }: { tasks: ImportJobView[] }) {
  const { lang } = useLang();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    window.addEventListener('pointerdown', onPointer);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointerdown', onPointer);
      window.removeEventListener('keydown', onKey);
    };
  }, [open]);
  const zh = lang === 'zh';
  return (
    <div className="runtime-import-tasks" ref={root}>
      <button type="button" className="runtime-import-line" aria-expanded={open} onClick={() => setOpen((value) => !value)}>
        <span className="runtime-import-label">{zh ? `Database · ${tasks.length} 个导入中` : `Database · ${tasks.length} importing`}</span>
        <svg className="runtime-import-chevron" viewBox="0 0 24 24" aria-hidden="true">
          <path d={open ? 'm6 9 6 6 6-6' : 'm6 15 6-6 6 6'} />
        </svg>
      </button>
      {open && (
        <div className="runtime-import-popover" role="dialog" aria-label={zh ? `正在导入 ${tasks.length} 个数据库` : `Importing ${tasks.length} databases`}>
          <h3>{zh ? `正在导入 ${tasks.length} 个数据库` : `Importing ${tasks.length} databases`}</h3>
          {tasks.map((task) => (
            <div className="runtime-import-row" key={String(task.jobId)}>
              <button
                type="button"
                className="runtime-import-row-main"
                title={zh ? `查看导入详情：${task.target}` : `Show import details: ${task.target}`}
                onClick={() => sendControl('restore', task)}
              >
                <span className="runtime-import-label">{task.target}</span>
                <span className="runtime-import-meta">{importTaskMeta(task)}</span>
                <span className="runtime-import-row-track">
                  <span className={task.totalKnown ? '' : 'is-unknown'} style={{ width: task.totalKnown ? `${task.pct}%` : '28%' }} />
                </span>
              </button>
              <ImportTaskControls view={task} />
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export interface RuntimeImportStatusProps {
  soundImport: ImportJobView | null;
  soundImports: ImportJobView[];
}

/** Whether the footer has an import line to show. */
export const hasImportLine = (soundImport: ImportJobView | null, soundImports: readonly ImportJobView[]): boolean =>
  soundImports.length > 1 || (soundImport !== null && soundImport.status !== 'cancelled');

/** `RuntimeImportStatus`: nothing, one job's line, or the multi-import control. */
export function RuntimeImportStatus({ soundImport, soundImports }: RuntimeImportStatusProps) {
  if (soundImports.length > 1) return <RuntimeImportTasks tasks={soundImports} />;
  if (!soundImport || soundImport.status === 'cancelled') return null;
  return (
    <div className="runtime-import-chip">
      <button type="button" className="runtime-import-line" onClick={() => sendControl('restore', soundImport)}>
        <span className="runtime-import-label">Database · {importTaskMeta(soundImport)}</span>
      </button>
      <ImportTaskControls view={soundImport} />
    </div>
  );
}
