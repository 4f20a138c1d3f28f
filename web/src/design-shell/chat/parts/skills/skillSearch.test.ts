import { describe, expect, it } from 'vitest';
import { activeSkillIndex, stepRunnableSkill } from './skillSearch';

// Runnable at 1, 3 and 4.
const list = [
  { id: 'a', name: 'a', lifecycle: { status: 'draft' } },
  { id: 'b', name: 'b' },
  { id: 'c', name: 'c', availability: { status: 'unavailable' } },
  { id: 'd', name: 'd' },
  { id: 'e', name: 'e' },
  { id: 'f', name: 'f', lifecycle: { status: 'retired' } },
];

describe('the walk over runnable skills', () => {
  it.each([
    [1, 1, 3],
    [3, 1, 4],
    [4, 1, 1],
    [1, -1, 4],
    [4, -1, 3],
    [0, 1, 1],
    [2, 1, 1],
    [2, -1, 4],
    [-1, 1, 1],
    [-1, -1, 4],
  ] as const)('from %i going %i lands on %i', (from, direction, to) => {
    expect(stepRunnableSkill(list, from, direction)).toBe(to);
  });

  it('has nowhere to go without runnable skills', () => {
    expect(stepRunnableSkill([list[0] as (typeof list)[number]], 0, 1)).toBe(-1);
  });

  it.each([
    [null, 1],
    ['d', 3],
    ['c', 1],
    ['gone', 1],
  ])('keeps the previous active %s while it is listed and runnable', (previous, index) => {
    expect(activeSkillIndex(list, previous)).toBe(index);
  });
});
