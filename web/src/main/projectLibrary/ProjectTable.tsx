// The project table: the visible columns in their order, headers that move by dragging and resize
// by their edge, the column menu on right-click, and one row per shown project.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import { ContextMenu } from '../../design-shell/ContextMenu';
import type { MessageKey } from '../../desktopShell';
import { projectCell, type ProjectCellActions } from './ProjectCells';
import {
  columnMenuPosition,
  gridTemplate,
  moveColumnBefore,
  projectColumnDefs,
  projectColumnIds,
  resetColumnVisibility,
  resizeColumn,
  tableMinWidth,
  toggleColumn,
  visibleColumnsInOrder,
  type ProjectColumnId,
  type ProjectColumnState,
} from './projectColumns';
import type { ProjectEntry } from './projectLibraryTypes';
import './ProjectTable.css';

export interface ProjectRowHandlers {
  select: (entry: ProjectEntry) => void;
  open: (entry: ProjectEntry) => void;
  openMenu: (entry: ProjectEntry, element: HTMLElement, x: number, y: number) => void;
}

interface ProjectTableProps {
  entries: readonly ProjectEntry[];
  selectedId: string | null;
  columns: ProjectColumnState;
  setColumns: (update: (state: ProjectColumnState) => ProjectColumnState) => void;
  cellActions: ProjectCellActions;
  rows: ProjectRowHandlers;
  emptyText: string | null;
}

/** A row's height before it is measured (the compact density's rows are measured at 38 px). */
export const projectRowHeight = 48;

export const columnLabel = (id: ProjectColumnId, t: (key: MessageKey) => string): string => {
  const label = projectColumnDefs[id].label;
  return label === '★' ? label : t(label);
};

export function ProjectTable({ entries, selectedId, columns, setColumns, cellActions, rows, emptyText }: ProjectTableProps) {
  const { t } = cellActions;
  const visible = visibleColumnsInOrder(columns);
  const [menu, setMenu] = useState<{ left: number; top: number } | null>(null);
  const [resizing, setResizing] = useState(false);
  const dragging = useRef<ProjectColumnId | null>(null);
  const style = { '--project-grid': gridTemplate(columns), minWidth: `${tableMinWidth(columns)}px` } as CSSProperties;
  // Only the rows in and near view are rendered; spacers keep the scroll height.
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({ count: entries.length, getScrollElement: () => scrollRef.current, estimateSize: () => projectRowHeight, overscan: 8 });
  const items = virtualizer.getVirtualItems();
  const before = items[0]?.start ?? 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1]?.end ?? 0) : 0;

  const startResize = (id: ProjectColumnId, event: ReactPointerEvent<HTMLSpanElement>) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const startWidth = columns.widths[id];
    setResizing(true);
    const move = (e: PointerEvent) => setColumns((state) => resizeColumn(state, id, startWidth + e.clientX - startX));
    const up = () => {
      setResizing(false);
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const startMove = (id: ProjectColumnId, event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    dragging.current = id;
    const up = () => {
      dragging.current = null;
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointerup', up);
  };

  const passOver = (id: ProjectColumnId) => {
    const moving = dragging.current;
    if (moving && moving !== id) setColumns((state) => moveColumnBefore(state, moving, id));
  };

  return (
    <div ref={scrollRef} className={`project-table${resizing ? ' is-resizing' : ''}`}>
      <div className="project-table-grid" role="table" style={style}>
        <div
          className="project-table-head project-grid-head"
          role="row"
          onContextMenu={(event) => {
            event.preventDefault();
            setMenu(columnMenuPosition(event.clientX, event.clientY, window.innerWidth, window.innerHeight));
          }}
        >
          {visible.map((id) => (
            <div key={id} role="columnheader" className="project-th" data-column={id} onPointerDown={(e) => startMove(id, e)} onPointerEnter={() => passOver(id)}>
              <span className="project-th-label">{columnLabel(id, t)}</span>
              <span className="project-th-resize" aria-hidden="true" onPointerDown={(e) => startResize(id, e)} />
            </div>
          ))}
        </div>
        {before > 0 && <div style={{ height: before }} aria-hidden="true" />}
        {items.map(({ index }) => {
          const entry = entries[index];
          if (!entry) return null;
          return (
          <div
            key={entry.id}
            data-index={index}
            ref={virtualizer.measureElement}
            role="row"
            tabIndex={0}
            aria-label={entry.name}
            aria-selected={entry.id === selectedId}
            className={`project-row project-grid-row${entry.id === selectedId ? ' is-selected' : ''}`}
            onClick={() => rows.select(entry)}
            onDoubleClick={() => rows.open(entry)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && event.target === event.currentTarget) rows.open(entry);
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
            {visible.map((id) => (
              <div key={id} role="cell" className="project-td" data-column={id}>
                {projectCell(id, entry, cellActions)}
              </div>
            ))}
          </div>
          );
        })}
        {after > 0 && <div style={{ height: after }} aria-hidden="true" />}
        {emptyText && <div className="project-empty">{emptyText}</div>}
      </div>
      {menu && (
        <>
          <div
            className="project-backdrop"
            aria-label="Close column menu"
            onClick={() => setMenu(null)}
            onContextMenu={(event) => {
              event.preventDefault();
              setMenu(null);
            }}
          />
          <ContextMenu className="project-menu project-column-menu" x={menu.left} y={menu.top}>
            <div className="project-menu-title">{t('showColumns')}</div>
            {projectColumnIds.map((id) => (
              <button key={id} type="button" role="menuitemcheckbox" aria-checked={columns.visible.includes(id)} className="project-menu-item" onClick={() => setColumns((state) => toggleColumn(state, id))}>
                <span className="project-menu-mark">{columns.visible.includes(id) ? '✓' : ''}</span>
                {columnLabel(id, t)}
              </button>
            ))}
            <button type="button" className="project-menu-footer" onClick={() => setColumns(resetColumnVisibility)}>
              {t('resetDefaults')}
            </button>
          </ContextMenu>
        </>
      )}
    </div>
  );
}
