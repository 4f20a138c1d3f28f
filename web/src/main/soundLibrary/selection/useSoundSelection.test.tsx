import { act, cleanup, renderHook } from '@testing-library/react';
import { useLayoutEffect, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { applyNavigationEntry, type NavigationEntry } from '../../../design-shell/navigation';
import { listenPageEvent, pageEvents } from '../../../desktopShell';
import type { SoundRow } from '../soundRow';
import { useSoundSelection } from './useSoundSelection';

const row = (id: string, name = `Sound ${id}`) => ({ id, name, path: `/lib/${name}.wav` }) as SoundRow;
const rowsA = [row('1'), row('2'), row('3'), row('4')];

function useHarness(initial: { rows: SoundRow[]; fetching: boolean; scopeKey?: string }) {
  const [selectedSound, setSelectedSound] = useState<SoundRow | null>(null);
  const [selectedKeys, setSelectedKeys] = useState<Set<string>>(new Set());
  const [anchorIndex, setAnchorIndex] = useState(0);
  const selection = useSoundSelection({
    tabId: 1,
    displayedRows: initial.rows,
    fetching: initial.fetching,
    scopeKey: initial.scopeKey ?? 'all',
    selectedSound,
    selectedKeys,
    anchorIndex,
    setSelectedSound,
    setSelectedKeys,
    setAnchorIndex,
  });
  return { selection, selectedSound, selectedKeys, anchorIndex };
}

type HarnessProps = { rows: SoundRow[]; fetching: boolean; scopeKey?: string };
const render = (rows: SoundRow[], fetching = false) => renderHook((props: HarnessProps) => useHarness(props), { initialProps: { rows, fetching } as HarnessProps });

describe('useSoundSelection', () => {
  afterEach(cleanup);

  it('selects the first row when results arrive and takes a newer row object of the same id', () => {
    const hook = render([]);
    expect(hook.result.current.selectedSound).toBeNull();
    hook.rerender({ rows: rowsA, fetching: false });
    expect(hook.result.current.selectedSound).toBe(rowsA[0]);
    expect([...hook.result.current.selectedKeys]).toEqual(['1']);
    act(() => hook.result.current.selection.onRowClick(rowsA[2] as SoundRow, 2, {}));
    const renamed = row('3', 'Sound three');
    hook.rerender({ rows: [rowsA[0] as SoundRow, rowsA[1] as SoundRow, renamed], fetching: false });
    expect(hook.result.current.selectedSound).toBe(renamed);
  });

  it('commits the rows that arrive together with their first row selected, never one without the other', () => {
    const commits: Array<{ rows: number; selected: string | null }> = [];
    const hook = renderHook(
      (props: HarnessProps) => {
        const harness = useHarness(props);
        useLayoutEffect(() => {
          commits.push({ rows: props.rows.length, selected: harness.selectedSound?.id ?? null });
        });
        return harness;
      },
      { initialProps: { rows: [], fetching: true } as HarnessProps },
    );
    hook.rerender({ rows: rowsA, fetching: false });
    // A new scope drops the selection in the commit that changes it, too.
    hook.rerender({ rows: rowsA, fetching: true, scopeKey: '2' });
    expect(commits).toEqual([
      { rows: 0, selected: null },
      { rows: 4, selected: '1' },
      { rows: 4, selected: null },
    ]);
  });

  it('keeps the selection while an empty list is still fetching, and clears it after', () => {
    const hook = render(rowsA);
    act(() => hook.result.current.selection.onRowClick(rowsA[1] as SoundRow, 1, {}));
    hook.rerender({ rows: [], fetching: true });
    expect(hook.result.current.selectedSound?.id).toBe('2');
    hook.rerender({ rows: [], fetching: false });
    expect(hook.result.current.selectedSound).toBeNull();
    expect(hook.result.current.selectedKeys.size).toBe(0);
  });

  it('after a scope change takes the first row of the new results, not of the old rows still shown while they load', () => {
    const rowsB = [row('7'), row('8')];
    const hook = render(rowsA);
    act(() => hook.result.current.selection.onRowClick(rowsA[2] as SoundRow, 2, {}));
    hook.rerender({ rows: rowsA, fetching: true, scopeKey: '2' });
    expect(hook.result.current.selectedSound).toBeNull();
    expect(hook.result.current.selectedKeys.size).toBe(0);
    hook.rerender({ rows: rowsB, fetching: false, scopeKey: '2' });
    expect(hook.result.current.selectedSound).toBe(rowsB[0]);
    expect([...hook.result.current.selectedKeys]).toEqual(['7']);
  });

  it('waits for the results query before selecting the first row', () => {
    const hook = render(rowsA, true);
    expect(hook.result.current.selectedSound).toBeNull();
    hook.rerender({ rows: rowsA, fetching: false });
    expect(hook.result.current.selectedSound).toBe(rowsA[0]);
  });

  it('records clicks and key moves, and puts a recorded selection back', () => {
    const entries: NavigationEntry[] = [];
    const stop = listenPageEvent(pageEvents.globalNavigation, (entry) => entries.push(entry as NavigationEntry));
    const hook = render(rowsA);
    act(() => hook.result.current.selection.onRowClick(rowsA[1] as SoundRow, 1, {}));
    act(() => hook.result.current.selection.onRowClick(rowsA[3] as SoundRow, 3, { shiftKey: true }));
    // Shift keeps the anchor at row 1, so the move up reaches row 0.
    act(() => hook.result.current.selection.move(-1));
    stop();
    expect(entries.map((entry) => entry.label)).toEqual(['Select Sound 2', 'Select Sound 4', 'Select Sound 1']);
    expect(entries[1]?.changes[0]?.to).toEqual({ anchorIndex: 1, selectedId: '4', selectedKeys: ['2', '3', '4'] });
    expect(hook.result.current.selection.scrollRequest).toEqual({ index: 0 });

    act(() => void applyNavigationEntry(entries[2] as NavigationEntry, 'back'));
    expect(hook.result.current.selectedSound?.id).toBe('4');
    expect([...hook.result.current.selectedKeys].sort()).toEqual(['2', '3', '4']);
    expect(hook.result.current.anchorIndex).toBe(1);
  });

  it('a right click records nothing and keeps keys that hold the row', () => {
    const entries: unknown[] = [];
    const stop = listenPageEvent(pageEvents.globalNavigation, (entry) => entries.push(entry));
    const hook = render(rowsA);
    act(() => hook.result.current.selection.selectAll());
    act(() => hook.result.current.selection.onRowContextMenu(rowsA[2] as SoundRow, 2));
    stop();
    expect(hook.result.current.selectedKeys.size).toBe(4);
    expect(hook.result.current.selectedSound?.id).toBe('3');
    expect(entries).toHaveLength(1); // "Select all sounds" only
  });
});
