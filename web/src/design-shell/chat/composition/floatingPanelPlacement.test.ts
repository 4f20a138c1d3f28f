import { describe, expect, it } from 'vitest';
import { cardInBounds, panelBounds, placeFloatingPanel, type Box } from './floatingPanelPlacement';

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe('floating panel placement', () => {
  it('keeps the bounds inside the thread and the window, 12 px in', () => {
    expect(panelBounds(box(100, -50, 700, 900), { width: 800, height: 600 })).toEqual(box(112, 12, 688, 588));
    expect(panelBounds(null, { width: 800, height: 600 })).toEqual(box(12, 12, 788, 588));
  });

  it.each<[string, Box, number, Partial<ReturnType<typeof placeFloatingPanel>>]>([
    ['below when the room below fits its content', box(100, 100, 400, 140), 200, { side: 'below', top: 146, maxHeight: 442, left: 100, width: 300 }],
    ['below when 120 px fit though the content is taller', box(100, 400, 400, 440), 500, { side: 'below', top: 446, maxHeight: 142 }],
    ['above when below is short and above is larger', box(100, 500, 400, 540), 200, { side: 'above', bottom: 494, maxHeight: 482 }],
    ['its left edge is kept in the bounds', box(700, 100, 900, 140), 50, { left: 588, width: 200 }],
    ['never wider than the bounds', box(0, 100, 2000, 140), 50, { left: 12, width: 776 }],
  ])('%s', (_name, card, height, expected) => {
    expect(placeFloatingPanel(card, box(12, 12, 788, 588), height)).toMatchObject(expected);
  });

  it('knows when the card has left the bounds', () => {
    expect(cardInBounds(box(100, 0, 200, 10), box(12, 12, 788, 588))).toBe(false);
    expect(cardInBounds(box(100, 5, 200, 20), box(12, 12, 788, 588))).toBe(true);
  });
});
