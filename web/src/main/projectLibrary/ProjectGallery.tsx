// The gallery: one focusable card per shown project with its waveform, badges and star.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useRef, useState, type RefObject } from 'react';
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

/** Cards at least 244 px wide fill each row, 18 px apart, inside 24 px of padding. */
export function galleryColumns(width: number): number {
  return Math.max(1, Math.floor((width - 2 * galleryPadding + cardGap) / (minCardWidth + cardGap)));
}
const minCardWidth = 244;
const cardGap = 18;
const galleryPadding = 24;
const estimatedRowHeight = 190;

function useWidth(ref: RefObject<HTMLElement>) {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    setWidth(element.clientWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

export function ProjectGallery({ entries, selectedId, active, rows, toggleFavorite, t, emptyText }: ProjectGalleryProps) {
  // Only the rows of cards in and near view are rendered; spacers keep the scroll height.
  const scrollRef = useRef<HTMLDivElement>(null);
  const columns = galleryColumns(useWidth(scrollRef));
  const rowCount = Math.ceil(entries.length / columns);
  const virtualizer = useVirtualizer({ count: rowCount, getScrollElement: () => scrollRef.current, estimateSize: () => estimatedRowHeight, overscan: 3 });
  const items = virtualizer.getVirtualItems();
  const before = items[0]?.start ?? 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1]?.end ?? 0) : 0;
  return (
    <div className="project-gallery" ref={scrollRef}>
      {before > 0 && <div style={{ height: before }} aria-hidden="true" />}
      {items.map((item) => (
        <div key={item.key} data-index={item.index} ref={virtualizer.measureElement} className="project-gallery-row" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
          {entries.slice(item.index * columns, (item.index + 1) * columns).map((entry) => {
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
        </div>
      ))}
      {after > 0 && <div style={{ height: after }} aria-hidden="true" />}
      {emptyText && <div className="project-empty">{emptyText}</div>}
    </div>
  );
}
