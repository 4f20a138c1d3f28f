import { describe, expect, it } from 'vitest';
import { submenuPlacement } from './submenuPlacement';

describe('submenuPlacement', () => {
  it.each([
    { name: 'right when there is room', item: { left: 100, right: 300, top: 200 }, count: 3, w: 1200, h: 800, expected: { side: 'right', left: 304, top: 194, width: 210 } },
    { name: 'left when the right side is short and the left wider', item: { left: 900, right: 1100, top: 200 }, count: 3, w: 1200, h: 800, expected: { side: 'left', left: 686, top: 194, width: 210 } },
    { name: 'pushed up to fit the window height', item: { left: 100, right: 300, top: 760 }, count: 5, w: 1200, h: 800, expected: { side: 'right', left: 304, top: 625, width: 210 } },
    { name: 'narrow windows shrink the width and clamp the edge', item: { left: 10, right: 150, top: 2 }, count: 1, w: 200, h: 100, expected: { side: 'right', left: 8, top: 8, width: 184 } },
  ])('$name', ({ item, count, w, h, expected }) => {
    expect(submenuPlacement(item, count, w, h)).toEqual(expected);
  });
});
