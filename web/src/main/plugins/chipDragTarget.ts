// Where a dragged filter chip would land: the nearest candidate chip and whether it would go
// before it, after it, or join its group.
import type { ChipDropMode } from './filterChips';

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface ChipBox {
  id: string;
  box: Box;
  /** The chip's single-selection group, if any (its member ids). */
  group: string[] | null;
}

export const chipDragThresholdPx = 4;
export const chipAreaMarginPx = 16;
const memberAreaInsetPx = 6;

const distanceTo = (box: Box, x: number, y: number): number => Math.hypot(Math.max(box.left - x, 0, x - box.right), Math.max(box.top - y, 0, y - box.bottom));

export function chipDropTarget(
  dragged: string,
  draggedGrouped: boolean,
  chips: readonly ChipBox[],
  groupAreas: ReadonlyArray<{ members: string[]; box: Box }>,
  x: number,
  y: number,
): { target: string; mode: ChipDropMode; side: 'before' | 'after' } | null {
  const memberArea = groupAreas.find(
    ({ box, members }) => !members.includes(dragged) && x >= box.left + memberAreaInsetPx && x <= box.right - memberAreaInsetPx && y >= box.top && y <= box.bottom,
  );
  const candidates = chips.filter((chip) => chip.id !== dragged && (draggedGrouped || !memberArea || memberArea.members.includes(chip.id)));
  let best: ChipBox | null = null;
  for (const chip of candidates) if (!best || distanceTo(chip.box, x, y) < distanceTo(best.box, x, y)) best = chip;
  if (!best) return null;
  const { box } = best;
  const centre = (box.left + box.right) / 2;
  const side = x < centre ? 'before' : 'after';
  const quarter = (box.right - box.left) / 4;
  const inMiddle = y >= box.top && y <= box.bottom && x >= box.left + quarter && x <= box.right - quarter;
  const mode: ChipDropMode = (memberArea && !draggedGrouped) || (!draggedGrouped && inMiddle) ? 'group' : side;
  return { target: best.id, mode, side };
}
