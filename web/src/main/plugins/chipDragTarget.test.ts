import { describe, expect, it } from 'vitest';
import { chipDropTarget, type ChipBox } from './chipDragTarget';

const chip = (id: string, left: number, group: string[] | null = null): ChipBox => ({ id, box: { left, right: left + 80, top: 0, bottom: 24 }, group });
const chips = [chip('a', 0), chip('b', 100, ['b', 'c']), chip('c', 200, ['b', 'c']), chip('d', 300)];
const groupAreas = [{ members: ['b', 'c'], box: { left: 96, right: 284, top: -2, bottom: 26 } }];

describe('chip drop target', () => {
  it.each([
    ['left edge of an ungrouped chip', 'a', false, 305, 12, { target: 'd', mode: 'before', side: 'before' }],
    ['middle of an ungrouped chip groups', 'a', false, 340, 12, { target: 'd', mode: 'group', side: 'after' }],
    ['over a group’s member area joins it', 'd', false, 150, 12, { target: 'b', mode: 'group', side: 'after' }],
    ['a grouped chip never groups by the middle', 'b', true, 340, 12, { target: 'd', mode: 'after', side: 'after' }],
    ['below the chips still finds the nearest', 'a', false, 395, 40, { target: 'd', mode: 'after', side: 'after' }],
  ] as const)('%s', (_, dragged, grouped, x, y, expected) => {
    expect(chipDropTarget(dragged, grouped, chips, groupAreas, x, y)).toEqual(expected);
  });
});
