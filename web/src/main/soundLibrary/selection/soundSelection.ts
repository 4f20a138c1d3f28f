// How clicks, context clicks and key moves change the selected rows of the result table.

export interface SelectionRow {
  id: string;
}

export interface SoundSelection<Row extends SelectionRow> {
  selectedSound: Row | null;
  selectedKeys: ReadonlySet<string>;
  anchorIndex: number;
}

export interface ClickModifiers {
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
}

/** A row click: Shift selects a range from the anchor, Ctrl or Cmd toggles the row, else the row alone. */
export function clickSelection<Row extends SelectionRow>(
  current: SoundSelection<Row>,
  rows: readonly Row[],
  row: Row,
  index: number,
  modifiers: ClickModifiers,
): SoundSelection<Row> {
  if (modifiers.shiftKey) {
    const last = rows.length - 1;
    const from = Math.max(0, Math.min(current.anchorIndex, index));
    const to = Math.min(last, Math.max(current.anchorIndex, index));
    const keys = new Set<string>();
    for (let position = from; position <= to; position += 1) keys.add((rows[position] as Row).id);
    return { selectedSound: row, selectedKeys: keys, anchorIndex: current.anchorIndex };
  }
  if (modifiers.ctrlKey || modifiers.metaKey) {
    const keys = new Set(current.selectedKeys);
    if (keys.has(row.id)) keys.delete(row.id);
    else keys.add(row.id);
    return { selectedSound: row, selectedKeys: keys, anchorIndex: index };
  }
  return { selectedSound: row, selectedKeys: new Set([row.id]), anchorIndex: index };
}

/** A right click: a row already among the keys keeps them; another row becomes the only key. */
export function contextClickSelection<Row extends SelectionRow>(current: SoundSelection<Row>, row: Row, index: number): SoundSelection<Row> {
  const keys = current.selectedKeys.has(row.id) ? current.selectedKeys : new Set([row.id]);
  return { selectedSound: row, selectedKeys: keys, anchorIndex: index };
}

/** A key move by `step` from the anchor; null without rows. */
export function moveSelection<Row extends SelectionRow>(current: SoundSelection<Row>, rows: readonly Row[], step: number): { selection: SoundSelection<Row>; index: number } | null {
  if (rows.length === 0) return null;
  const last = rows.length - 1;
  const from = Math.min(Math.max(current.anchorIndex, 0), last);
  const index = Math.min(Math.max(from + step, 0), last);
  const row = rows[index] as Row;
  return { selection: { selectedSound: row, selectedKeys: new Set([row.id]), anchorIndex: index }, index };
}

/** Every displayed row selected; the current sound stays selected when shown, else the first row. */
export function selectAllSelection<Row extends SelectionRow>(current: SoundSelection<Row>, rows: readonly Row[]): SoundSelection<Row> | null {
  if (rows.length === 0) return null;
  const shown = current.selectedSound && rows.some((row) => row.id === current.selectedSound?.id);
  return { selectedSound: shown ? current.selectedSound : (rows[0] as Row), selectedKeys: new Set(rows.map((row) => row.id)), anchorIndex: 0 };
}

const isPositiveIntegerId = (id: string): boolean => /^\d+$/.test(id) && Number(id) > 0 && Number.isSafeInteger(Number(id));

/**
 * The rows that menus and actions act on: the displayed rows among the keys in display order, else
 * the selected sound alone; one per numeric id, positive integer ids only.
 */
export function selectedActionRows<Row extends SelectionRow>(selection: SoundSelection<Row>, displayedRows: readonly Row[]): Row[] {
  const candidates = selection.selectedKeys.size > 0 ? displayedRows.filter((row) => selection.selectedKeys.has(row.id)) : selection.selectedSound ? [selection.selectedSound] : [];
  const seen = new Set<number>();
  const result: Row[] = [];
  for (const row of candidates) {
    if (!isPositiveIntegerId(row.id)) continue;
    const id = Number(row.id);
    if (seen.has(id)) continue;
    seen.add(id);
    result.push(row);
  }
  return result;
}

/** The navigation value of the selection. */
export interface SelectionScopeValue {
  selectedId: string | null;
  selectedKeys: string[];
  anchorIndex: number;
}

export const selectionScopeValue = <Row extends SelectionRow>(selection: SoundSelection<Row>): SelectionScopeValue => ({
  anchorIndex: selection.anchorIndex,
  selectedId: selection.selectedSound?.id ?? null,
  selectedKeys: [...selection.selectedKeys],
});

export function isSelectionScopeValue(value: unknown): value is SelectionScopeValue {
  if (typeof value !== 'object' || value === null) return false;
  const candidate = value as Partial<SelectionScopeValue>;
  return (
    (candidate.selectedId === null || typeof candidate.selectedId === 'string') &&
    Array.isArray(candidate.selectedKeys) &&
    candidate.selectedKeys.every((key) => typeof key === 'string') &&
    typeof candidate.anchorIndex === 'number'
  );
}

/** A recorded selection can come back when its sound (if any) and every key are still displayed. */
export function canApplySelection(value: SelectionScopeValue, displayedRows: readonly SelectionRow[]): boolean {
  const ids = new Set(displayedRows.map((row) => row.id));
  return (value.selectedId === null || ids.has(value.selectedId)) && value.selectedKeys.every((key) => ids.has(key));
}
