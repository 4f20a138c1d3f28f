// The table's cell for each column of a project row.
import type { ReactNode } from 'react';
import { formatCompactCount } from '../../design-shell/formatCompactCount';
import type { MessageKey } from '../../desktopShell';
import type { ProjectColumnId } from './projectColumns';
import type { ProjectEntry } from './projectLibraryTypes';

export interface ProjectCellActions {
  toggleDone: (entry: ProjectEntry) => void;
  toggleFavorite: (entry: ProjectEntry) => void;
  t: (key: MessageKey) => string;
}

/** The health dot's tone by the health code. */
export function healthTone(code: string): 'green' | 'yellow' | 'accent' | 'muted' {
  if (code === 'OK') return 'green';
  if (code === 'No Media' || code === 'External') return 'yellow';
  if (code === 'Missing') return 'accent';
  return 'muted';
}

/** The preview dot is lit only for exactly "Ready", as the sidecar words a finished preview. */
export const previewDotLit = (entry: ProjectEntry): boolean => entry.previewStatus === 'Ready';

const Dot = ({ tone }: { tone: string }) => <span className={`project-dot project-dot-${tone}`} aria-hidden="true" />;

const ClockIcon = () => (
  <svg className="project-clock" viewBox="0 0 16 16" aria-hidden="true">
    <circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" strokeWidth="1.3" />
    <path d="M8 4.5V8l2.5 1.5" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinecap="round" />
  </svg>
);
export { ClockIcon };

const stop = (run: () => void) => (event: { stopPropagation: () => void }) => {
  event.stopPropagation();
  run();
};

export function projectCell(column: ProjectColumnId, entry: ProjectEntry, actions: ProjectCellActions): ReactNode {
  const { t } = actions;
  switch (column) {
    case 'done':
      return (
        <button type="button" className="project-check" aria-label="Done" aria-pressed={entry.done} onClick={stop(() => actions.toggleDone(entry))} onDoubleClick={(e) => e.stopPropagation()}>
          {entry.done ? '✓' : ''}
        </button>
      );
    case 'fav':
      return (
        <button type="button" className="project-star" aria-label="Favorite" aria-pressed={entry.favorite} onClick={stop(() => actions.toggleFavorite(entry))} onDoubleClick={(e) => e.stopPropagation()}>
          {entry.favorite ? '★' : '☆'}
        </button>
      );
    case 'session':
      return (
        <span className="project-session">
          <Dot tone={entry.done ? 'muted' : 'green'} />
          <span className="project-cell-text">{entry.name}</span>
        </span>
      );
    case 'folder':
      return entry.folderName || '—';
    case 'type':
      return entry.type ? <span className="project-tag">{entry.type}</span> : null;
    case 'daw':
      return entry.daw;
    case 'tracks':
      return entry.tracks;
    case 'length':
      return entry.length;
    case 'sr':
      return entry.sr;
    case 'tempo':
      return entry.tempo;
    case 'preview':
      return <Dot tone={previewDotLit(entry) ? 'accent' : 'muted'} />;
    case 'modified':
      return (
        <span className="project-modified">
          <ClockIcon />
          {entry.modified}
        </span>
      );
    case 'status':
      return (
        <span className="project-status">
          <Dot tone={entry.status === 'Done' ? 'muted' : 'green'} />
          {entry.status}
        </span>
      );
    case 'health':
      return (
        <span className="project-health">
          <Dot tone={healthTone(entry.healthCode)} />
          {entry.health}
        </span>
      );
    case 'media':
      return formatCompactCount(entry.media);
    case 'missing':
      return formatCompactCount(entry.missing);
    case 'external':
      return formatCompactCount(entry.external);
    case 'relative':
      return entry.relative;
    case 'tags':
      return entry.tags ? <span className="project-tag">{t('colTags')}</span> : '—';
    case 'root':
      return entry.root;
  }
}
