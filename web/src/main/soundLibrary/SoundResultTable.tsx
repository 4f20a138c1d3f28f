// The virtualised result table: sticky header with sort, filter marks, resize and reorder; status
// rows kept under the header; ghost rows while a search runs; only the rows in view plus ten.
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useEffect, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { SoundCellView } from './SoundCellView';
import type { SoundColumn } from './soundColumns';
import type { SoundRow } from './soundRow';
import type { SoundColumnLayout } from './useSoundColumnLayout';
import './SoundResultTable.css';

export const soundRowHeight = 34;
const overscanRows = 10;

export interface SoundResultTableProps {
  tabId: number;
  rows: readonly SoundRow[];
  layout: SoundColumnLayout;
  selectedKeys: ReadonlySet<string>;
  auditionedIds: ReadonlySet<string>;
  sortBy: string | null;
  sortDir: 'asc' | 'desc';
  filteredColumns: ReadonlySet<string>;
  onSort: (columnId: string) => void;
  onRowClick: (row: SoundRow, index: number, event: ReactMouseEvent) => void;
  onRowContextMenu?: (row: SoundRow, index: number, event: ReactMouseEvent) => void;
  onRowPointerDown?: (row: SoundRow, index: number, event: ReactPointerEvent) => void;
  /** Rows being dragged in the page, shown dimmed. */
  draggedIds?: ReadonlySet<string>;
  /** Scrolls the row into view whenever the request object changes. */
  scrollRequest?: { index: number } | null;
  /** Status rows shown above the results and kept under the header. */
  statusRows: ReactNode;
  /** Ghost rows in place of results (0 for none), and whether they follow a tab switch. */
  ghostRows: number;
  tabSwitchGhosts: boolean;
  /** The first this many rows play the arrival animation. */
  arrivingRows: number;
  onScroll: () => void;
  /** The index of the last rendered row, whenever it changes. */
  onLastRenderedRow: (index: number) => void;
  /** The table scrolls to the top whenever this changes. */
  scrollResetKey: string;
  /** Measured heights for the ghost-row count. */
  onMeasure: (sizes: { table: number; header: number; status: number; row: number }) => void;
}

type MeasuredSizes = Parameters<SoundResultTableProps['onMeasure']>[0];
const sameSizes = (a: MeasuredSizes, b: MeasuredSizes): boolean => a.table === b.table && a.header === b.header && a.status === b.status && a.row === b.row;

export function SoundResultTable(props: SoundResultTableProps) {
  const { rows, layout, tabId } = props;
  const wrapRef = useRef<HTMLDivElement | null>(null);
  const headRef = useRef<HTMLTableSectionElement | null>(null);
  const statusRef = useRef<HTMLTableSectionElement | null>(null);
  const [scrollMargin, setScrollMargin] = useState(0);

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => wrapRef.current,
    estimateSize: () => soundRowHeight,
    overscan: overscanRows,
    getItemKey: (index) => rows[index]?.id ?? index,
    scrollMargin,
  });

  // The status rows are new elements on every render of the page, so the sizes are taken after
  // each render; only a change of them reaches the page, else measuring would render the page
  // again, which measures again, without end.
  const measure = props.onMeasure;
  const reportedRef = useRef<MeasuredSizes | null>(null);
  const updateSizes = useRef<() => void>(() => {});
  updateSizes.current = () => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    const header = headRef.current?.getBoundingClientRect().height ?? 0;
    const status = statusRef.current?.getBoundingClientRect().height ?? 0;
    wrap.style.setProperty('--sound-table-viewport-width', `${wrap.clientWidth}px`);
    let top = header;
    for (const row of statusRef.current?.querySelectorAll<HTMLElement>('tr') ?? []) {
      row.style.setProperty('--background-status-top', `${top}px`);
      top += row.getBoundingClientRect().height;
    }
    const firstRow = wrap.querySelector<HTMLElement>('tbody.sound-table-body tr.sound-asset-drag-source, tbody.sound-table-body tr.sound-smart-search-ghost');
    const sizes = { table: wrap.clientHeight, header, status, row: firstRow?.getBoundingClientRect().height ?? 0 };
    if (reportedRef.current && sameSizes(reportedRef.current, sizes)) return;
    reportedRef.current = sizes;
    setScrollMargin(header + status);
    measure(sizes);
  };
  useLayoutEffect(() => updateSizes.current());
  useLayoutEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => updateSizes.current());
    observer.observe(wrap);
    if (statusRef.current) observer.observe(statusRef.current);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    if (wrapRef.current) wrapRef.current.scrollTop = 0;
  }, [props.scrollResetKey]);

  const scrollRequest = props.scrollRequest;
  useEffect(() => {
    if (scrollRequest && scrollRequest.index >= 0 && scrollRequest.index < rows.length) virtualizer.scrollToIndex(scrollRequest.index, { align: 'auto' });
    // Only a new request scrolls.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [scrollRequest]);

  const items = virtualizer.getVirtualItems();
  const lastIndex = items.length > 0 ? (items[items.length - 1]?.index ?? -1) : -1;
  const reportLast = props.onLastRenderedRow;
  useEffect(() => {
    reportLast(lastIndex);
  }, [lastIndex, reportLast, rows.length]);

  const columns = layout.activeSoundColumns;
  const span = columns.length + 1;
  const before = items.length > 0 ? (items[0]?.start ?? scrollMargin) - scrollMargin : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - ((items[items.length - 1]?.end ?? scrollMargin) - scrollMargin) : 0;

  return (
    <div
      ref={wrapRef}
      className="ds-data-table-wrap sound-table"
      data-font-size={layout.soundTableFontSize}
      onScroll={props.onScroll}
    >
      <table style={{ minWidth: layout.soundTableWidth }}>
        <colgroup>
          {columns.map((column) => (
            <col key={column.id} style={{ width: layout.soundColWidths[column.id] ?? column.width }} />
          ))}
          <col />
        </colgroup>
        <thead ref={headRef}>
          <tr ref={layout.soundHeaderRef} onContextMenu={layout.openColumnMenu}>
            {columns.map((column) => {
              const sorted = props.sortBy === column.id ? (props.sortDir === 'asc' ? ' ↑' : ' ↓') : '';
              return (
                <th
                  key={column.id}
                  data-column={column.id}
                  className={layout.draggingSoundCol === column.id ? 'dragging' : undefined}
                  onPointerDown={(event) => layout.startSoundColDrag(event, column.id)}
                >
                  <button
                    type="button"
                    aria-label={column.sortable ? `${column.label}: cycle sort order` : undefined}
                    disabled={!column.sortable}
                    onClick={() => {
                      if (!layout.soundColumnDragMovedRef.current) props.onSort(column.id);
                    }}
                  >
                    {column.label}
                    {sorted}
                    {props.filteredColumns.has(column.id) ? ' ●' : ''}
                  </button>
                  <span
                    className="sound-col-resize"
                    role="separator"
                    aria-orientation="vertical"
                    aria-label={`Resize ${column.label} column`}
                    onPointerDown={(event) => layout.startSoundColResize(event, column.id)}
                  />
                </th>
              );
            })}
            <th className="sound-col-filler" />
          </tr>
        </thead>
        <tbody ref={statusRef} className="sound-table-status">
          {props.statusRows}
        </tbody>
        <tbody className="sound-table-body">
          {Array.from({ length: props.ghostRows }, (_, index) => (
            <tr
              key={`ghost-${index}`}
              className={`sound-smart-search-ghost${props.tabSwitchGhosts ? ' sound-tab-switch-ghost' : ''}`}
              style={{ ['--row-order' as string]: index }}
              aria-hidden="true"
            >
              {columns.map((column) => (
                <td key={column.id}>
                  <span className="sound-ghost-bar" />
                </td>
              ))}
              <td />
            </tr>
          ))}
          {before > 0 ? (
            <tr className="sound-table-spacer" aria-hidden="true">
              <td colSpan={span} style={{ height: before }} />
            </tr>
          ) : null}
          {items.map((item) => {
            const row = rows[item.index];
            if (!row) return null;
            return (
              <SoundTableRow
                key={`${tabId}:${row.id}`}
                row={row}
                index={item.index}
                columns={columns}
                selected={props.selectedKeys.has(row.id)}
                arriving={item.index < props.arrivingRows}
                auditioned={props.auditionedIds.has(row.id)}
                dragged={props.draggedIds?.has(row.id) === true}
                onRowClick={props.onRowClick}
                onRowContextMenu={props.onRowContextMenu}
                onRowPointerDown={props.onRowPointerDown}
              />
            );
          })}
          {after > 0 ? (
            <tr className="sound-table-spacer" aria-hidden="true">
              <td colSpan={span} style={{ height: after }} />
            </tr>
          ) : null}
        </tbody>
      </table>
    </div>
  );
}

interface SoundTableRowProps {
  row: SoundRow;
  index: number;
  columns: readonly SoundColumn[];
  selected: boolean;
  arriving: boolean;
  auditioned: boolean;
  dragged: boolean;
  onRowClick: (row: SoundRow, index: number, event: ReactMouseEvent) => void;
  onRowContextMenu?: (row: SoundRow, index: number, event: ReactMouseEvent) => void;
  onRowPointerDown?: (row: SoundRow, index: number, event: ReactPointerEvent) => void;
}

/** One result row; rows that stay in view do not render again while the table scrolls. */
const SoundTableRow = memo(function SoundTableRow({ row, index, columns, selected, arriving, auditioned, dragged, onRowClick, onRowContextMenu, onRowPointerDown }: SoundTableRowProps) {
  const classes = ['sound-asset-drag-source'];
  if (selected) classes.push('selected');
  if (dragged) classes.push('dragged');
  if (arriving) classes.push('sound-smart-search-result-in');
  return (
    <tr className={classes.join(' ')} data-index={index} aria-selected={selected}
      onClick={(event) => onRowClick(row, index, event)}
      onContextMenu={onRowContextMenu ? (event) => onRowContextMenu(row, index, event) : undefined}
      onPointerDown={onRowPointerDown ? (event) => onRowPointerDown(row, index, event) : undefined}
    >
      {columns.map((column) => (
        <td key={column.id} data-column={column.id} className={column.id === 'name' && auditioned ? 'auditioned' : undefined}>
          <SoundCellView row={row} columnId={column.id} />
        </td>
      ))}
      <td />
    </tr>
  );
});
