// The floating import window: title with the target, progress, the current file, failures and the
// controls. Its frame also holds the pipeline task list.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { formatCompactCount } from '../../../design-shell/formatCompactCount';
import type { ImportFailure, ImportJobView } from './importJobView';
import { importWindowTitle } from './importStatusTexts';
import './imports.css';

const failureBatch = 200;

interface Position {
  left: number;
  top: number;
}

const initialPosition = (): Position => ({ left: Math.max(16, window.innerWidth - 480), top: 72 });
const clampPosition = ({ left, top }: Position): Position => ({
  left: Math.min(Math.max(8, left), Math.max(8, window.innerWidth - 360)),
  top: Math.min(Math.max(8, top), Math.max(8, window.innerHeight - 100)),
});

export interface ImportWindowFrameProps {
  title: string;
  onMinimize: () => void;
  className?: string;
  children: ReactNode;
}

/** The movable card with its title bar and minimize button. */
export function ImportWindowFrame({ title, onMinimize, className, children }: ImportWindowFrameProps) {
  const [position, setPosition] = useState<Position>(initialPosition);
  const drag = useRef<{ dx: number; dy: number } | null>(null);
  const startDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    drag.current = { dx: event.clientX - position.left, dy: event.clientY - position.top };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const moveDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    setPosition(clampPosition({ left: event.clientX - drag.current.dx, top: event.clientY - drag.current.dy }));
  };
  const endDrag = () => {
    drag.current = null;
  };
  return (
    <section className={`sound-import-window ${className ?? ''}`} aria-label="Import sounds" style={{ left: position.left, top: position.top }}>
      <div className="sound-import-titlebar" onPointerDown={startDrag} onPointerMove={moveDrag} onPointerUp={endDrag} onPointerCancel={endDrag}>
        <span className="sound-import-title" title={title}>
          {title}
        </span>
        <button type="button" className="sound-import-minimize" aria-label="Minimize import" onClick={onMinimize}>
          −
        </button>
      </div>
      {children}
    </section>
  );
}

function FailureReport({ failures }: { failures: ImportFailure[] }) {
  const [shown, setShown] = useState(failureBatch);
  useEffect(() => setShown(failureBatch), [failures]);
  const rest = failures.length - shown;
  return (
    <details className="sound-import-failures">
      <summary>Completed with {formatCompactCount(failures.length)} failure(s)</summary>
      <ul>
        {failures.slice(0, shown).map((failure) => (
          <li key={`${failure.stage}\u0000${failure.path}\u0000${failure.reason}`}>
            <strong>{failure.file || failure.path}</strong> <span className="sound-import-stage">{failure.stage}</span>
            <div className="sound-import-path">{failure.path}</div>
            <div className="sound-import-reason">{failure.reason}</div>
          </li>
        ))}
      </ul>
      {rest > 0 && (
        <button type="button" onClick={() => setShown((count) => count + failureBatch)}>
          Show {Math.min(failureBatch, rest)} more
        </button>
      )}
    </details>
  );
}

export interface SoundImportWindowProps {
  view: ImportJobView;
  controlFailed: boolean;
  onPause: () => void;
  onAbort: () => void;
  onMinimize: () => void;
}

/** The import window of a scan or of the analysis after it. */
export function SoundImportWindow({ view, controlFailed, onPause, onAbort, onMinimize }: SoundImportWindowProps) {
  const { status } = view;
  const stopped = status !== 'running' && status !== 'pausing';
  // An import that has ended shows what it did, never the bar of a total still growing.
  const ended = status === 'completed' || status === 'failed' || status === 'cancelled';
  const barKnown = view.totalKnown || ended;
  const isAnalysis = view.kind === 'embedding';
  const left = `${status === 'cancelling' ? 'Stopping; imported files will be kept' : view.phaseLabel} · ${formatCompactCount(view.count)}${
    isAnalysis && view.totalKnown ? ` / ${formatCompactCount(view.total)}` : ''
  } files`;
  const right = view.totalKnown ? `${view.pct}%` : isAnalysis ? 'Preparing…' : `${formatCompactCount(view.discovered ?? 0)} discovered`;
  const working = status === 'running' || status === 'pausing' || status === 'paused';
  return (
    <ImportWindowFrame title={importWindowTitle(view)} onMinimize={onMinimize}>
      <div className="sound-import-body" data-status={status}>
        <div className={`sound-import-track${barKnown ? '' : ' is-unknown'}`}>
          <div className={`sound-import-bar${stopped ? ' is-still' : ''}`} style={barKnown ? { width: `${view.pct}%` } : undefined} />
        </div>
        <div className="sound-import-line">
          <span>{left}</span>
          <span className="sound-import-pct">{right}</span>
        </div>
        {typeof view.elapsed === 'number' && <div className="sound-import-line">Elapsed: {Math.floor(view.elapsed)}s</div>}
        {view.currentItem && (
          <div className="sound-import-line sound-import-current" title={view.currentPath}>
            Current: {view.currentItem}
          </div>
        )}
        {view.error && <div className="sound-import-error">{view.error}</div>}
        {view.failures.length > 0 && <FailureReport failures={view.failures} />}
        <div className="sound-import-actions">
          {isAnalysis && status === 'failed' && view.jobId !== undefined && (
            <button type="button" onClick={onPause}>
              Retry analysis
            </button>
          )}
          {working && (
            <button type="button" onClick={onPause}>
              {status === 'running' ? 'Pause' : 'Resume'}
            </button>
          )}
          {status === 'cancelling' ? (
            <button type="button" onClick={onAbort} disabled={!controlFailed}>
              {controlFailed ? 'Retry cancel' : 'Cancelling…'}
            </button>
          ) : (
            <button type="button" onClick={onAbort}>
              {working ? 'Cancel' : 'Close'}
            </button>
          )}
        </div>
      </div>
    </ImportWindowFrame>
  );
}
