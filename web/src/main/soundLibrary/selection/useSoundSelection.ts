// The selection behaviour of the result table: clicks with modifiers, context clicks, key moves,
// select all, the recorded navigation scope and keeping the selection valid as results change.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { recordNavigation, registerNavigationScope } from '../../../design-shell/navigation';
import { suspendAudioPreview } from '../../../design-shell/sound';
import type { SoundRow } from '../soundRow';
import {
  canApplySelection,
  clickSelection,
  contextClickSelection,
  isSelectionScopeValue,
  moveSelection,
  selectAllSelection,
  selectedActionRows,
  selectionScopeValue,
  type ClickModifiers,
  type SoundSelection,
} from './soundSelection';
import { useResultsFocus } from './useResultsFocus';

export const selectionScope = 'sounds.selection';

export interface SoundSelectionOptions {
  tabId: number;
  displayedRows: readonly SoundRow[];
  /** The results query is fetching: an empty list then keeps the selection. */
  fetching: boolean;
  /** The database scope of the results: a new scope starts a new selection. */
  scopeKey: string;
  selectedSound: SoundRow | null;
  selectedKeys: ReadonlySet<string>;
  anchorIndex: number;
  setSelectedSound: Dispatch<SetStateAction<SoundRow | null>>;
  setSelectedKeys: Dispatch<SetStateAction<Set<string>>>;
  setAnchorIndex: Dispatch<SetStateAction<number>>;
  /** A row was clicked or reached by keys: preview it when auto-play is on. */
  onSoundReached?: (row: SoundRow) => void;
  /** The selected sound changed by a click or key move. */
  onSoundChanged?: (row: SoundRow) => void;
}

export function useSoundSelection(options: SoundSelectionOptions) {
  const { displayedRows, selectedSound, selectedKeys, anchorIndex, setSelectedSound, setSelectedKeys, setAnchorIndex, tabId } = options;
  const { focusedRef, focusResults } = useResultsFocus();
  const [scrollRequest, setScrollRequest] = useState<{ index: number } | null>(null);
  const [auditioned, setAuditioned] = useState<ReadonlyMap<number, ReadonlySet<string>>>(new Map());
  const current: SoundSelection<SoundRow> = useMemo(() => ({ selectedSound, selectedKeys, anchorIndex }), [selectedSound, selectedKeys, anchorIndex]);
  const currentRef = useRef(current);
  currentRef.current = current;
  const rowsRef = useRef(displayedRows);
  rowsRef.current = displayedRows;
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const apply = useCallback(
    (next: SoundSelection<SoundRow>) => {
      setSelectedSound(next.selectedSound);
      setSelectedKeys(new Set(next.selectedKeys));
      setAnchorIndex(next.anchorIndex);
    },
    [setSelectedSound, setSelectedKeys, setAnchorIndex],
  );

  const record = (label: string, from: SoundSelection<SoundRow>, to: SoundSelection<SoundRow>) =>
    recordNavigation({ label, changes: [{ scope: selectionScope, from: selectionScopeValue(from), to: selectionScopeValue(to) }] });

  const reach = useCallback(
    (row: SoundRow, previous: SoundRow | null) => {
      const { onSoundChanged, onSoundReached, tabId: reachedTab } = optionsRef.current;
      if (previous?.id !== row.id) onSoundChanged?.(row);
      setAuditioned((map) => {
        const seen = map.get(reachedTab);
        if (seen?.has(row.id)) return map;
        const next = new Map(map);
        next.set(reachedTab, new Set([...(seen ?? []), row.id]));
        return next;
      });
      onSoundReached?.(row);
    },
    [],
  );

  const onRowClick = useCallback(
    (row: SoundRow, index: number, event: ClickModifiers) => {
      focusResults();
      const from = currentRef.current;
      const to = clickSelection(from, rowsRef.current, row, index, event);
      apply(to);
      record(`Select ${row.name}`, from, to);
      reach(row, from.selectedSound);
    },
    [apply, focusResults, reach],
  );

  /** A right click: no history; the caller opens the menu. */
  const onRowContextMenu = useCallback(
    (row: SoundRow, index: number) => {
      focusResults();
      apply(contextClickSelection(currentRef.current, row, index));
    },
    [apply, focusResults],
  );

  const move = useCallback(
    (step: number) => {
      const from = currentRef.current;
      const moved = moveSelection(from, rowsRef.current, step);
      if (!moved) return;
      const row = moved.selection.selectedSound as SoundRow;
      apply(moved.selection);
      record(`Select ${row.name}`, from, moved.selection);
      setScrollRequest({ index: moved.index });
      reach(row, from.selectedSound);
    },
    [apply, reach],
  );

  const selectAll = useCallback(() => {
    const from = currentRef.current;
    const to = selectAllSelection(from, rowsRef.current);
    if (!to) return;
    window.getSelection()?.removeAllRanges();
    apply(to);
    record('Select all sounds', from, to);
  }, [apply]);

  /** Selects one row (keys = that row) without a history entry. */
  const selectOnly = useCallback((row: SoundRow, index: number) => apply({ selectedSound: row, selectedKeys: new Set([row.id]), anchorIndex: index }), [apply]);

  // Back and forward put a recorded selection back.
  useEffect(
    () =>
      registerNavigationScope(selectionScope, {
        capture: () => selectionScopeValue(currentRef.current),
        apply: (value) => {
          if (!isSelectionScopeValue(value)) return;
          const row = value.selectedId === null ? null : (rowsRef.current.find((candidate) => candidate.id === value.selectedId) ?? null);
          if (row?.id !== currentRef.current.selectedSound?.id) suspendAudioPreview();
          apply({ selectedSound: row, selectedKeys: new Set(value.selectedKeys), anchorIndex: value.anchorIndex });
        },
        canApply: (value) => isSelectionScopeValue(value) && canApplySelection(value, rowsRef.current),
      }),
    [apply],
  );

  // The selection follows the rows in the render that brings them, so that the rows and their
  // selection are laid out and painted together, in one commit, not a render apart.
  // A new scope drops the selection; its first row is taken once the new results are in (not the
  // first of the rows still shown from the old scope while they load).
  const { fetching, scopeKey } = options;
  const [selectionScopeKey, setSelectionScopeKey] = useState(scopeKey);
  if (selectionScopeKey !== scopeKey) {
    setSelectionScopeKey(scopeKey);
    if (selectedSound !== null || selectedKeys.size > 0 || anchorIndex !== 0) apply({ selectedSound: null, selectedKeys: new Set(), anchorIndex: 0 });
  } else if (displayedRows.length === 0) {
    // Results change: no rows clears (unless still fetching); no sound takes the first row once
    // the results are in; a newer row object with the same id replaces the selected one.
    if (!fetching && (selectedSound !== null || selectedKeys.size > 0)) apply({ selectedSound: null, selectedKeys: new Set(), anchorIndex: 0 });
  } else if (selectedSound === null) {
    if (!fetching) {
      const first = displayedRows[0] as SoundRow;
      apply({ selectedSound: first, selectedKeys: new Set([first.id]), anchorIndex: 0 });
    }
  } else {
    const newer = displayedRows.find((row) => row.id === selectedSound.id);
    if (newer && newer !== selectedSound) setSelectedSound(newer);
  }

  const selectedRows = useMemo(() => selectedActionRows(current, displayedRows), [current, displayedRows]);
  const auditionedIds = useMemo(() => auditioned.get(tabId) ?? emptySet, [auditioned, tabId]);

  return { focusedRef, selectionRef: currentRef as { readonly current: SoundSelection<SoundRow> }, onRowClick, onRowContextMenu, move, selectAll, selectOnly, apply, scrollRequest, setScrollRequest, selectedRows, auditionedIds };
}

const emptySet: ReadonlySet<string> = new Set();

export type SoundSelectionControls = ReturnType<typeof useSoundSelection>;
