// Where a floating panel sits beside its card: as wide as the card, inside the bounds (the chat
// thread within the window, both inset by the margin), below the card when that side has room.
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PanelPlacement {
  left: number;
  width: number;
  /** Top edge when below, bottom edge (from the window's top) when above. */
  top?: number;
  bottom?: number;
  maxHeight: number;
  side: 'below' | 'above';
}

/** The bounds: the thread's box and the window's, each inset by the margin, intersected. */
export function panelBounds(thread: Box | null, viewport: { width: number; height: number }): Box {
  const m = limits.panelMarginPx;
  const window: Box = { left: m, top: m, right: viewport.width - m, bottom: viewport.height - m };
  if (!thread) return window;
  return {
    left: Math.max(window.left, thread.left + m),
    top: Math.max(window.top, thread.top + m),
    right: Math.min(window.right, thread.right - m),
    bottom: Math.min(window.bottom, thread.bottom - m),
  };
}

/** Whether the card is still (partly) inside the bounds. */
export const cardInBounds = (card: Box, bounds: Box): boolean =>
  card.bottom > bounds.top && card.top < bounds.bottom && card.right > bounds.left && card.left < bounds.right;

export function placeFloatingPanel(card: Box, bounds: Box, contentHeight: number): PanelPlacement {
  const gap = limits.panelGapPx;
  const boundsWidth = Math.max(0, bounds.right - bounds.left);
  const width = Math.min(card.right - card.left, boundsWidth);
  const left = Math.min(Math.max(card.left, bounds.left), bounds.right - width);
  const below = Math.max(0, bounds.bottom - (card.bottom + gap));
  const above = Math.max(0, card.top - gap - bounds.top);
  const opensBelow = below >= Math.min(contentHeight, limits.openBelowSpacePx) || below >= above;
  return opensBelow
    ? { left, width, top: card.bottom + gap, maxHeight: below, side: 'below' }
    : { left, width, bottom: card.top - gap, maxHeight: above, side: 'above' };
}
