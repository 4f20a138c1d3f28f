import { describe, expect, it } from 'vitest';
import { canApplySelection, clickSelection, contextClickSelection, moveSelection, selectAllSelection, selectedActionRows, type SoundSelection } from './soundSelection';

type Row = { id: string };
const rows: Row[] = Array.from({ length: 8 }, (_, index) => ({ id: String(index + 1) }));
const row = (index: number): Row => rows[index] as Row;
const selection = (keys: number[], anchorIndex: number, sound: number | null = keys[0] ?? null): SoundSelection<Row> => ({
  selectedSound: sound === null ? null : row(sound),
  selectedKeys: new Set(keys.map((index) => row(index).id)),
  anchorIndex,
});
const keysOf = (value: SoundSelection<Row>) => [...value.selectedKeys].sort((a, b) => Number(a) - Number(b));

describe('clickSelection', () => {
  it('Shift-click from anchor 5 to row 2 selects rows 2 to 5 and keeps the anchor', () => {
    const next = clickSelection(selection([5], 5), rows, row(2), 2, { shiftKey: true });
    expect(keysOf(next)).toEqual(['3', '4', '5', '6']);
    expect(next.anchorIndex).toBe(5);
    expect(next.selectedSound).toBe(row(2));
  });

  it('caps a Shift range at the last row', () => {
    const next = clickSelection(selection([], 20, null), rows, row(6), 6, { shiftKey: true });
    expect(keysOf(next)).toEqual(['7', '8']);
  });

  it.each([{ ctrlKey: true }, { metaKey: true }])('toggles a row with %o and moves the anchor', (modifiers) => {
    const added = clickSelection(selection([1], 1), rows, row(4), 4, modifiers);
    expect(keysOf(added)).toEqual(['2', '5']);
    expect(added.anchorIndex).toBe(4);
    const removed = clickSelection(added, rows, row(1), 1, modifiers);
    expect(keysOf(removed)).toEqual(['5']);
  });

  it('Ctrl-clicking the only selected row empties the keys but keeps it as the selected sound', () => {
    const next = clickSelection(selection([3], 3), rows, row(3), 3, { ctrlKey: true });
    expect(next.selectedKeys.size).toBe(0);
    expect(next.selectedSound).toBe(row(3));
  });

  it('a plain click selects the row alone', () => {
    const next = clickSelection(selection([1, 2, 3], 1), rows, row(6), 6, {});
    expect(keysOf(next)).toEqual(['7']);
    expect(next.anchorIndex).toBe(6);
  });
});

describe('contextClickSelection', () => {
  it('a right click on an unselected row makes it the only key', () => {
    const next = contextClickSelection(selection([1, 2, 3], 1), row(6), 6);
    expect(keysOf(next)).toEqual(['7']);
    expect(next.selectedSound).toBe(row(6));
    expect(next.anchorIndex).toBe(6);
  });

  it('a right click on a selected row keeps the three keys', () => {
    const next = contextClickSelection(selection([1, 2, 3], 1), row(2), 2);
    expect(keysOf(next)).toEqual(['2', '3', '4']);
    expect(next.selectedSound).toBe(row(2));
    expect(next.anchorIndex).toBe(2);
  });
});

describe('moveSelection', () => {
  it.each([
    { anchor: 3, step: 1, index: 4 },
    { anchor: 3, step: -1, index: 2 },
    { anchor: 0, step: -1, index: 0 },
    { anchor: 7, step: 1, index: 7 },
    { anchor: 40, step: -1, index: 6 },
  ])('from anchor $anchor by $step reaches $index', ({ anchor, step, index }) => {
    const moved = moveSelection(selection([1, 2], anchor), rows, step);
    expect(moved?.index).toBe(index);
    expect(keysOf(moved!.selection)).toEqual([row(index).id]);
    expect(moved?.selection.anchorIndex).toBe(index);
  });

  it('does nothing without rows', () => {
    expect(moveSelection(selection([], 0, null), [], 1)).toBeNull();
  });
});

describe('selectAllSelection', () => {
  it('keeps a shown selected sound, else takes the first row', () => {
    expect(selectAllSelection(selection([4], 4), rows)?.selectedSound).toBe(row(4));
    expect(selectAllSelection(selection([], 0, null), rows)?.selectedSound).toBe(row(0));
    expect(selectAllSelection(selection([4], 4), rows)?.selectedKeys.size).toBe(8);
  });
});

describe('selectedActionRows', () => {
  it('takes displayed keyed rows in display order, positive integer ids once each', () => {
    const displayed: Row[] = [{ id: '9' }, { id: 'x' }, { id: '0' }, { id: '3' }, { id: '9' }, { id: '-2' }];
    const value: SoundSelection<Row> = { selectedSound: null, selectedKeys: new Set(['3', '9', 'x', '0', '-2', '44']), anchorIndex: 0 };
    expect(selectedActionRows(value, displayed).map((entry) => entry.id)).toEqual(['9', '3']);
  });

  it('falls back to the selected sound when there are no keys', () => {
    expect(selectedActionRows(selection([], 0, 2), rows)).toEqual([row(2)]);
    expect(selectedActionRows({ selectedSound: { id: 'abc' }, selectedKeys: new Set(), anchorIndex: 0 }, rows)).toEqual([]);
  });
});

describe('canApplySelection', () => {
  it('needs the sound and every key displayed', () => {
    expect(canApplySelection({ selectedId: '2', selectedKeys: ['2', '3'], anchorIndex: 1 }, rows)).toBe(true);
    expect(canApplySelection({ selectedId: null, selectedKeys: [], anchorIndex: 0 }, rows)).toBe(true);
    expect(canApplySelection({ selectedId: '99', selectedKeys: [], anchorIndex: 0 }, rows)).toBe(false);
    expect(canApplySelection({ selectedId: '2', selectedKeys: ['99'], anchorIndex: 0 }, rows)).toBe(false);
  });
});
