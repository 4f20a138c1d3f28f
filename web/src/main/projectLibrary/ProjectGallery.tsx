// The gallery: one focusable card per shown project with its waveform, badges and star.
import { formatCompactCount } from '../../design-shell/formatCompactCount';
import type { MessageKey } from '../../desktopShell';
import { applyHoverTilt, resetHoverTilt } from '../hoverTilt';
import { CardWaveform } from './CardWaveform';
import { ClockIcon } from './ProjectCells';
import type { ProjectRowHandlers } from './ProjectTable';
import { hasProjectPreview } from './projectEntry';
import type { ProjectEntry } from './projectLibraryTypes';
import './ProjectGallery.css';

interface ProjectGalleryProps {
  entries: readonly ProjectEntry[];
  selectedId: string | null;
  active: boolean;
  rows: ProjectRowHandlers;
  toggleFavorite: (entry: ProjectEntry) => void;
  t: (key: MessageKey) => string;
  emptyText: string | null;
}

export function ProjectGallery({ entries, selectedId, active, rows, toggleFavorite, t, emptyText }: ProjectGalleryProps) {
  return (
    <div className="project-gallery">
      {entries.map((entry) => {
        const preview = hasProjectPreview(entry);
        return (
          <div
            key={entry.id}
            role="button"
            tabIndex={0}
            aria-label={entry.name}
            aria-pressed={entry.id === selectedId}
            className={`project-card${entry.id === selectedId ? ' is-selected' : ''}`}
            onClick={() => rows.select(entry)}
            onDoubleClick={() => rows.open(entry)}
            onPointerMove={(event) => applyHoverTilt(event.currentTarget, event)}
            onPointerLeave={(event) => resetHoverTilt(event.currentTarget)}
            onKeyDown={(event) => {
              if (event.target !== event.currentTarget) return;
              if (event.key === 'Enter') rows.open(entry);
              if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
                event.preventDefault();
                const box = event.currentTarget.getBoundingClientRect();
                rows.openMenu(entry, event.currentTarget, box.left + 24, box.top + 24);
              }
            }}
            onContextMenu={(event) => {
              event.preventDefault();
              rows.openMenu(entry, event.currentTarget, event.clientX, event.clientY);
            }}
          >
            <div className={`project-card-art${preview ? ' has-preview' : ''}`}>
              <CardWaveform entry={entry} active={active} />
              <div className="project-card-badges">
                <span className="project-badge">{preview ? 'Preview' : 'No Preview'}</span>
                {entry.folderName && <span className="project-badge">{entry.folderName}</span>}
              </div>
              <span className="project-card-count">{formatCompactCount(entry.media)}</span>
            </div>
            <div className="project-card-body">
              <div className="project-card-name">{entry.name}</div>
              <div className="project-card-meta">
                <ClockIcon />
                {t('updatedPrefix')} {entry.modified}
              </div>
              <button
                type="button"
                className="project-star"
                aria-label="Favorite"
                aria-pressed={entry.favorite}
                onClick={(event) => {
                  event.stopPropagation();
                  toggleFavorite(entry);
                }}
                onDoubleClick={(event) => event.stopPropagation()}
              >
                {entry.favorite ? '★' : '☆'}
              </button>
            </div>
          </div>
        );
      })}
      {emptyText && <div className="project-empty">{emptyText}</div>}
    </div>
  );
}
