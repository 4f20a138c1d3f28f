import { describe, expect, it } from 'vitest';
import { resultRowsHeldBack, rowsOfPages, tabResultRows, tabSwitchLoading, type HeldBackInput } from './soundResultRows';
import { toSoundRow } from './soundRow';
import type { SoundSearchPage } from './soundLibraryTypes';

const page = (records: Array<{ id: number; name: string; database_id?: number }>) => ({ records }) as unknown as SoundSearchPage;

describe('rows of the loaded pages', () => {
  it('keeps one row per id at its first place with its last data', () => {
    const rows = rowsOfPages([page([{ id: 1, name: 'a' }, { id: 2, name: 'b' }]), page([{ id: 1, name: 'a2' }, { id: 3, name: 'c' }])]);
    expect(rows.map((row) => [row.id, row.name])).toEqual([
      ['1', 'a2'],
      ['2', 'b'],
      ['3', 'c'],
    ]);
  });
});

describe('the rows of a tab', () => {
  const frozen = [toSoundRow({ id: 7, name: 'Frozen', database_id: 1 })];
  const tab = { resultRows: null, sortBy: null, sortDir: 'asc' as const };

  it('are none for a search without an answer (a failed one included), whatever an earlier search showed', () => {
    expect(tabResultRows({ tab, queryRows: [], unusableDatabaseIds: new Set(), smartRanking: false })).toEqual([]);
  });

  it('are the frozen rows in place of the query rows, less those of a database taken by an import', () => {
    const queryRows = [toSoundRow({ id: 1, name: 'Query', database_id: 1 })];
    expect(tabResultRows({ tab: { ...tab, resultRows: frozen }, queryRows, unusableDatabaseIds: new Set(), smartRanking: false })).toBe(frozen);
    expect(tabResultRows({ tab: { ...tab, resultRows: frozen }, queryRows, unusableDatabaseIds: new Set([1]), smartRanking: false })).toEqual([]);
  });
});

describe('rows held back', () => {
  const base: HeldBackInput = { state: 'inactive', tabSwitching: false, waitingForData: false, rowCount: 0 };
  it.each<[string, Partial<HeldBackInput>, boolean, boolean]>([
    ['a settled plain search', { rowCount: 4 }, false, false],
    ['a smart search that runs', { state: 'searching', rowCount: 4 }, true, false],
    ['an unavailable smart search', { state: 'unavailable' }, true, false],
    ['a switched-to tab waiting for its first rows', { tabSwitching: true, waitingForData: true }, true, true],
    ['a switched-to tab with frozen rows while its search loads', { tabSwitching: true, waitingForData: true, rowCount: 3 }, false, false],
    ['a switched-to tab with frozen rows while a smart search elsewhere runs', { tabSwitching: true, rowCount: 3, state: 'ready' }, false, false],
  ])('%s', (_name, input, heldBack, loading) => {
    expect(resultRowsHeldBack({ ...base, ...input })).toBe(heldBack);
    expect(tabSwitchLoading({ ...base, ...input })).toBe(loading);
  });
});
