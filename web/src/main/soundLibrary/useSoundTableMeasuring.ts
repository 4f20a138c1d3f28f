// The measured sizes of the result table (its height, the header, the status rows and one row),
// for the ghost-row count and the scroll margin of the virtualiser; each status row also learns
// how far below the top it sticks. Sizes are read when something can have changed them — the
// table, header or a status row resized, status rows came or went, the body got or lost its
// first row — never on the renders of a scroll step, and only a change reaches the page.
import { useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { useStableCallback } from '../../design-shell/useStableCallback';

export interface SoundTableSizes {
  table: number;
  header: number;
  status: number;
  row: number;
}

const sameSizes = (a: SoundTableSizes, b: SoundTableSizes): boolean => a.table === b.table && a.header === b.header && a.status === b.status && a.row === b.row;

export interface SoundTableMeasuringInput {
  wrapRef: RefObject<HTMLDivElement | null>;
  headRef: RefObject<HTMLTableSectionElement | null>;
  statusRef: RefObject<HTMLTableSectionElement | null>;
  /** Whether the body shows a result or ghost row whose height can be taken. */
  hasBodyRow: boolean;
  onMeasure: (sizes: SoundTableSizes) => void;
}

/** Measures as described above; gives the scroll margin (header and status rows) and the row height (0 before a row was seen). */
export function useSoundTableMeasuring({ wrapRef, headRef, statusRef, hasBodyRow, onMeasure }: SoundTableMeasuringInput): { scrollMargin: number; rowHeight: number } {
  const [scrollMargin, setScrollMargin] = useState(0);
  const [rowHeight, setRowHeight] = useState(0);
  const reportedRef = useRef<SoundTableSizes | null>(null);

  const update = useStableCallback(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    const header = headRef.current?.getBoundingClientRect().height ?? 0;
    const status = statusRef.current?.getBoundingClientRect().height ?? 0;
    wrap.style.setProperty('--sound-table-viewport-width', `${wrap.clientWidth}px`);
    let top = header;
    for (const row of statusRef.current?.rows ?? []) {
      row.style.setProperty('--background-status-top', `${top}px`);
      top += row.getBoundingClientRect().height;
    }
    const firstRow = wrap.querySelector<HTMLElement>('tbody.sound-table-body tr.sound-asset-drag-source, tbody.sound-table-body tr.sound-smart-search-ghost');
    const sizes = { table: wrap.clientHeight, header, status, row: firstRow?.getBoundingClientRect().height ?? 0 };
    if (reportedRef.current && sameSizes(reportedRef.current, sizes)) return;
    reportedRef.current = sizes;
    setScrollMargin(header + status);
    if (sizes.row > 0) setRowHeight(sizes.row);
    onMeasure(sizes);
  });

  useLayoutEffect(() => update(), [hasBodyRow, update]);

  const observerRef = useRef<ResizeObserver | null>(null);
  const observedStatusRows = useRef<readonly HTMLTableRowElement[]>([]);
  useLayoutEffect(() => {
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => update());
    observerRef.current = observer;
    for (const element of [wrapRef.current, headRef.current, statusRef.current]) if (element) observer.observe(element);
    return () => {
      observer.disconnect();
      observerRef.current = null;
      observedStatusRows.current = [];
    };
  }, [wrapRef, headRef, statusRef, update]);

  // The status rows are new React elements on every render of the page, but mostly the same
  // rows of the document: only rows that came or went are looked at (no layout is read here).
  useLayoutEffect(() => {
    const current = Array.from(statusRef.current?.rows ?? []);
    const previous = observedStatusRows.current;
    if (current.length === previous.length && current.every((row, index) => row === previous[index])) return;
    observedStatusRows.current = current;
    const observer = observerRef.current;
    if (observer) {
      for (const row of previous) if (!current.includes(row)) observer.unobserve(row);
      for (const row of current) if (!previous.includes(row)) observer.observe(row);
    }
    // Rows that came, went or moved change the tops of the rows below them.
    update();
  });

  return { scrollMargin, rowHeight };
}
