// The virtualised result table: sticky header with sort, filter marks, resize and reorder; status
// rows kept under the header; ghost rows while a search runs; only the rows in view plus ten.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useRef, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { NearViewportRootContext } from '../../design-shell/useNearViewport';
import { useStableCallback } from '../../design-shell/useStableCallback';
import type { SoundRow } from './soundRow';
import { SoundTableRow } from './SoundTableRow';
import type { SoundColumnLayout } from './useSoundColumnLayout';
import { useSoundTableMeasuring, type SoundTableSizes } from './useSoundTableMeasuring';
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
  /** The indexes of the first and last rendered row (-1 for none), whenever they change. */
  onRenderedRows: (first: number, last: number) => void;
  /** The table scrolls to the top whenever this changes to a key (null keeps the scroll). */
  scrollResetKey: string | null;
  /** Measured heights for the ghost-row count. */
  onMeasure: (sizes: SoundTableSizes) => void;
}

export function SoundResultTable(props: SoundResultTableProps) {
  const { rows, layout, tabId } = props;
  const wrapRef = useRef<HTMLDivElement | null>(null);
  const headRef = useRef<HTMLTableSectionElement | null>(null);
  const statusRef = useRef<HTMLTableSectionElement | null>(null);
  const { scrollMargin, rowHeight } = useSoundTableMeasuring({ wrapRef, headRef, statusRef, hasBodyRow: rows.length > 0 || props.ghostRows > 0, onMeasure: props.onMeasure });
  // Rows are 34 px, 28 px in compact density: once a row was measured, the spacers count with its
  // height, so that the rows shown do not drift against the spacers.
  const estimateSize = useCallback(() => rowHeight || soundRowHeight, [rowHeight]);

  // A key function that changes only with the rows: a new one makes the virtualiser measure every
  // row again, on each render of a scroll step.
  const getItemKey = useCallback((index: number) => rows[index]?.id ?? index, [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => wrapRef.current,
    estimateSize,
    overscan: overscanRows,
    getItemKey,
    scrollMargin,
  });

  // The rows get handlers that never change, so that a page passing new ones on each of its
  // renders does not render every row again.
  const onRowClick = useStableCallback(props.onRowClick);
  const contextMenu = props.onRowContextMenu;
  const pointerDown = props.onRowPointerDown;
  const onRowContextMenu = useStableCallback((row: SoundRow, index: number, event: ReactMouseEvent) => contextMenu?.(row, index, event));
  const onRowPointerDown = useStableCallback((row: SoundRow, index: number, event: ReactPointerEvent) => pointerDown?.(row, index, event));

  useEffect(() => {
    if (wrapRef.current && props.scrollResetKey !== null) wrapRef.current.scrollTop = 0;
  }, [props.scrollResetKey]);

  const scrollRequest = props.scrollRequest;
  useEffect(() => {
    if (scrollRequest && scrollRequest.index >= 0 && scrollRequest.index < rows.length) virtualizer.scrollToIndex(scrollRequest.index, { align: 'auto' });
    // Only a new request scrolls.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [scrollRequest]);

  const items = virtualizer.getVirtualItems();
  const firstIndex = items[0]?.index ?? -1;
  const lastIndex = items.at(-1)?.index ?? -1;
  const reportRendered = props.onRenderedRows;
  useEffect(() => {
    reportRendered(firstIndex, lastIndex);
  }, [firstIndex, lastIndex, reportRendered, rows.length]);

  const columns = layout.activeSoundColumns;
  const span = columns.length + 1;
  const before = items.length > 0 ? (items[0]?.start ?? scrollMargin) - scrollMargin : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - ((items[items.length - 1]?.end ?? scrollMargin) - scrollMargin) : 0;

  return (
    <NearViewportRootContext.Provider value={wrapRef}>
      <div
        ref={wrapRef}
        className="ds-data-table-wrap sound-table"
        data-font-size={layout.soundTableFontSize}
        // While the rows move, the loading thumbnails hold still (see the style sheet): an
        // animation of each would restyle and repaint it on every frame of the scroll.
        data-scrolling={virtualizer.isScrolling ? '' : undefined}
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
                  onRowClick={onRowClick}
                  onRowContextMenu={contextMenu ? onRowContextMenu : undefined}
                  onRowPointerDown={pointerDown ? onRowPointerDown : undefined}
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
    </NearViewportRootContext.Provider>
  );
}
