import { describe, expect, it } from 'vitest';
import { currentScopeIds, includeScopeId, reconcileScope, toggleScopeId } from './databaseScope';

describe('the database scope', () => {
  it.each<[string, number[] | null, number[], number[] | null]>([
    ['all becomes the list of every database', null, [1, 2], [1, 2]],
    ['all stays all while there is no database', null, [], null],
    ['ids that no longer exist are dropped', [3, 1], [1, 2], [1]],
    ['an empty scope stays empty', [], [1, 2], []],
  ])('reconcile: %s', (_name, selected, all, expected) => {
    expect(reconcileScope(selected, all)).toEqual(expected);
  });

  it('keeps the same list object when nothing was dropped', () => {
    const selected = [2, 1];
    expect(reconcileScope(selected, [1, 2, 3])).toBe(selected);
  });

  it('unchecking the only checked database leaves no database, not all', () => {
    expect(toggleScopeId(currentScopeIds([4], [4, 5]), 4)).toEqual([]);
    expect(toggleScopeId(currentScopeIds(null, [4, 5]), 5)).toEqual([4]);
    expect(toggleScopeId([4], 5)).toEqual([4, 5]);
    expect(includeScopeId([4], 4)).toEqual([4]);
    expect(includeScopeId([], 4)).toEqual([4]);
  });
});
