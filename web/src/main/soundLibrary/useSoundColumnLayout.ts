// The result table's column layout as the user arranges it: visible columns, order, widths,
// auto-resize and font size, stored on every change; resizing and reordering by pointer.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import {
  activeSoundColumnIds,
  autoResizeSoundColumnWidths,
  initialSoundLayout,
  minimumResizedColumnWidth,
  modelSoundColumnWidths,
  moveColumnId,
  placeColumnMenu,
  toggleSoundColumnVisibility,
  writeSoundLayout,
  type SoundTableFontSize,
} from './soundColumnLayout';
import { defaultVisibleSoundColumns, soundColumnIds, soundColumnsById, type SoundColumn } from './soundColumns';
import type { SoundRow } from './soundRow';
import { followPointer, holdBodyCursor } from '../pointerDrag';

const reorderThresholdPx = 4;

export function useSoundColumnLayout(displayedRows: readonly SoundRow[]) {
  const [initial] = useState(initialSoundLayout);
  const [soundAutoResize, setSoundAutoResize] = useState(initial.autoResize);
  const [soundTableFontSize, setSoundTableFontSize] = useState<SoundTableFontSize>(initial.fontSize);
  const [visibleSoundColumns, setVisibleSoundColumns] = useState<string[]>(initial.visible);
  const [order, setOrder] = useState<string[]>(initial.order);
  const [soundColWidths, setSoundColWidths] = useState<Record<string, number>>(initial.widths);
  const [draggingSoundCol, setDraggingSoundCol] = useState<string | null>(null);
  const [columnMenu, setColumnMenu] = useState<{ x: number; y: number } | null>(null);
  const soundColumnDragMovedRef = useRef(false);
  const soundHeaderRef = useRef<HTMLTableRowElement | null>(null);

  useEffect(() => {
    writeSoundLayout({ autoResize: soundAutoResize, fontSize: soundTableFontSize, order, visible: visibleSoundColumns, widths: soundColWidths });
  }, [soundAutoResize, soundTableFontSize, order, visibleSoundColumns, soundColWidths]);

  const activeIds = useMemo(() => activeSoundColumnIds(order, visibleSoundColumns), [order, visibleSoundColumns]);
  const activeSoundColumns = useMemo(
    () => activeIds.map((id) => soundColumnsById.get(id)).filter((column): column is SoundColumn => column !== undefined),
    [activeIds],
  );
  const soundTableWidth = activeSoundColumns.reduce((sum, column) => sum + (soundColWidths[column.id] ?? column.width), 0);

  // Auto-resize fits the widths to each new set of rows in the render that brings them, so the
  // rows are laid out and painted once, at their final widths, instead of once more a render later.
  const [fittedFor, setFittedFor] = useState<{ rows: readonly SoundRow[]; ids: readonly string[]; auto: boolean } | null>(null);
  if (fittedFor?.rows !== displayedRows || fittedFor.ids !== activeIds || fittedFor.auto !== soundAutoResize) {
    setFittedFor({ rows: displayedRows, ids: activeIds, auto: soundAutoResize });
    if (soundAutoResize && displayedRows.length > 0) {
      const fitted = autoResizeSoundColumnWidths(displayedRows, activeIds);
      if (!Object.keys(fitted).every((id) => soundColWidths[id] === fitted[id])) setSoundColWidths({ ...soundColWidths, ...fitted });
    }
  }

  const startSoundColResize = useCallback(
    (event: ReactPointerEvent, columnId: string) => {
      if (event.button !== 0) return;
      event.preventDefault();
      event.stopPropagation();
      const startX = event.clientX;
      const startWidth = soundColWidths[columnId] ?? soundColumnsById.get(columnId)?.width ?? 100;
      setSoundAutoResize(false);
      const release = holdBodyCursor('col-resize');
      const move = (moveEvent: PointerEvent) => {
        const width = Math.max(minimumResizedColumnWidth, Math.round(startWidth + moveEvent.clientX - startX));
        setSoundColWidths((widths) => (widths[columnId] === width ? widths : { ...widths, [columnId]: width }));
      };
      followPointer(move, release);
    },
    [soundColWidths],
  );

  const startSoundColDrag = useCallback((event: ReactPointerEvent, columnId: string) => {
    if (event.button !== 0 || !event.isPrimary) return;
    const startX = event.clientX;
    let dragging = false;
    let release: (() => void) | null = null;
    soundColumnDragMovedRef.current = false;
    const move = (moveEvent: PointerEvent) => {
      if (!dragging) {
        if (Math.abs(moveEvent.clientX - startX) < reorderThresholdPx) return;
        dragging = true;
        release = holdBodyCursor('grabbing');
        setDraggingSoundCol(columnId);
      }
      const cells = soundHeaderRef.current?.querySelectorAll<HTMLElement>('[data-column]') ?? [];
      for (const cell of cells) {
        const box = cell.getBoundingClientRect();
        const target = cell.dataset.column;
        if (!target || target === columnId || moveEvent.clientX < box.left || moveEvent.clientX >= box.right) continue;
        const after = moveEvent.clientX >= box.left + box.width / 2;
        setOrder((current) => {
          const next = moveColumnId(current, columnId, target, after);
          if (next.join() === current.join()) return current;
          soundColumnDragMovedRef.current = true;
          return next;
        });
        break;
      }
    };
    const end = () => {
      release?.();
      setDraggingSoundCol(null);
      if (dragging) {
        soundColumnDragMovedRef.current = true;
        // The click that ends the drag comes before this turn of the event loop ends.
        window.setTimeout(() => {
          soundColumnDragMovedRef.current = false;
        }, 0);
      }
    };
    followPointer(move, end);
  }, []);

  const toggleSoundColumn = useCallback((columnId: string) => {
    setVisibleSoundColumns((visible) => toggleSoundColumnVisibility(visible, columnId));
  }, []);

  const resetSoundColumns = useCallback(() => {
    setVisibleSoundColumns([...defaultVisibleSoundColumns]);
    setOrder([...soundColumnIds]);
    setSoundColWidths(modelSoundColumnWidths());
    setSoundAutoResize(true);
  }, []);

  const openColumnMenu = useCallback((event: { clientX: number; clientY: number; preventDefault: () => void }) => {
    event.preventDefault();
    setColumnMenu(placeColumnMenu(event.clientX, event.clientY, window.innerWidth, window.innerHeight));
  }, []);

  return {
    activeSoundColumns,
    columnMenu,
    draggingSoundCol,
    openColumnMenu,
    resetSoundColumns,
    setColumnMenu,
    setSoundAutoResize,
    setSoundTableFontSize,
    soundAutoResize,
    soundColWidths,
    soundColumnDragMovedRef,
    soundHeaderRef,
    soundTableFontSize,
    soundTableWidth,
    startSoundColDrag,
    startSoundColResize,
    toggleSoundColumn,
    visibleSoundColumns,
  };
}

export type SoundColumnLayout = ReturnType<typeof useSoundColumnLayout>;
