// One row of the result table. Its handlers are stable functions of the table, so a row renders
// again only when its own sound, state or the columns change, never because the page or the
// table rendered for a scroll step.
import { memo, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { soundCellElement } from './SoundCellView';
import type { SoundColumn } from './soundColumns';
import type { SoundRow } from './soundRow';

export type SoundRowMouseHandler = (row: SoundRow, index: number, event: ReactMouseEvent) => void;
export type SoundRowPointerHandler = (row: SoundRow, index: number, event: ReactPointerEvent) => void;

export interface SoundTableRowProps {
  row: SoundRow;
  index: number;
  columns: readonly SoundColumn[];
  selected: boolean;
  arriving: boolean;
  auditioned: boolean;
  dragged: boolean;
  onRowClick: SoundRowMouseHandler;
  onRowContextMenu?: SoundRowMouseHandler;
  onRowPointerDown?: SoundRowPointerHandler;
}

export const SoundTableRow = memo(function SoundTableRow({ row, index, columns, selected, arriving, auditioned, dragged, onRowClick, onRowContextMenu, onRowPointerDown }: SoundTableRowProps) {
  const classes = ['sound-asset-drag-source'];
  if (selected) classes.push('selected');
  if (dragged) classes.push('dragging-asset');
  if (arriving) classes.push('sound-smart-search-result-in');
  return (
    <tr
      className={classes.join(' ')}
      data-index={index}
      aria-selected={selected}
      onClick={(event) => onRowClick(row, index, event)}
      onContextMenu={onRowContextMenu ? (event) => onRowContextMenu(row, index, event) : undefined}
      onPointerDown={onRowPointerDown ? (event) => onRowPointerDown(row, index, event) : undefined}
    >
      {columns.map((column) => soundCellElement(row, column.id, column.id === 'name' && auditioned))}
      <td />
    </tr>
  );
});
