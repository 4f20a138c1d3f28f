import { describe, expect, it } from 'vitest';
import {
  columnMenuPosition,
  defaultProjectColumnState,
  gridTemplate,
  moveColumnBefore,
  projectColumnIds,
  resetColumnVisibility,
  resizeColumn,
  tableMinWidth,
  toggleColumn,
  visibleColumnsInOrder,
} from './projectColumns';

describe('project columns', () => {
  it('starts with 13 of the 20 columns shown in the default order', () => {
    const state = defaultProjectColumnState();
    expect(projectColumnIds).toHaveLength(20);
    expect(visibleColumnsInOrder(state)).toEqual(['done', 'fav', 'session', 'folder', 'type', 'tracks', 'length', 'preview', 'modified', 'status', 'health', 'media', 'root']);
    expect(gridTemplate(state).split(' ')[0]).toBe('72px');
    expect(tableMinWidth(state)).toBe(72 + 44 + 220 + 140 + 96 + 70 + 80 + 70 + 150 + 96 + 120 + 70 + 170 + 56);
  });

  it('hides columns until one is left, and the reset shows the defaults again', () => {
    let state = defaultProjectColumnState();
    state = resizeColumn(moveColumnBefore(state, 'root', 'done'), 'session', 300);
    for (const id of projectColumnIds) state = toggleColumn(state, id);
    // Toggling shows the hidden ones and hides the shown ones; hide everything else again.
    for (const id of visibleColumnsInOrder(state)) state = toggleColumn(state, id);
    expect(visibleColumnsInOrder(state)).toHaveLength(1);
    const last = visibleColumnsInOrder(state)[0];
    expect(toggleColumn(state, last!)).toBe(state);

    state = resetColumnVisibility(state);
    expect(visibleColumnsInOrder(state)).toHaveLength(13);
    expect(visibleColumnsInOrder(state)[0]).toBe('root'); // order stays
    expect(state.widths.session).toBe(300); // widths stay
  });

  it.each([
    ['resize keeps at least 54 px', resizeColumn(defaultProjectColumnState(), 'done', 10).widths.done, 54],
    ['a move inserts before the target', moveColumnBefore(defaultProjectColumnState(), 'session', 'done').order.slice(0, 3).join(), 'session,done,fav'],
    ['moving onto itself changes nothing', moveColumnBefore(defaultProjectColumnState(), 'fav', 'fav').order.slice(0, 2).join(), 'done,fav'],
  ])('%s', (_, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it.each([
    [5, 5, 1000, 800, { left: 12, top: 12 }],
    [900, 700, 1000, 800, { left: 760, top: 380 }],
    [300, 200, 1000, 800, { left: 300, top: 200 }],
  ])('the column menu at (%i, %i) in %i × %i', (x, y, w, h, expected) => {
    expect(columnMenuPosition(x, y, w, h)).toEqual(expected);
  });
});
