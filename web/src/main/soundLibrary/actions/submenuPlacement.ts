// Where a row menu's submenu opens: beside its item, inside the window.

export interface ItemRect {
  left: number;
  right: number;
  top: number;
}

export interface SubmenuPlacement {
  left: number;
  top: number;
  width: number;
  side: 'left' | 'right';
}

const margin = 8;
const gap = 4;
const itemHeight = 31;
const padding = 12;

export function submenuPlacement(item: ItemRect, itemCount: number, windowWidth: number, windowHeight: number): SubmenuPlacement {
  const width = Math.max(0, Math.min(210, windowWidth - 2 * margin));
  const spaceRight = windowWidth - margin - item.right - gap;
  const spaceLeft = item.left - gap - margin;
  const side = spaceRight >= width || spaceRight >= spaceLeft ? 'right' : 'left';
  const wantedLeft = side === 'right' ? item.right + gap : item.left - gap - width;
  const left = clamp(wantedLeft, margin, Math.max(margin, windowWidth - margin - width));
  const height = itemCount * itemHeight + padding;
  const top = clamp(item.top - 6, margin, Math.max(margin, windowHeight - margin - height));
  return { left, top, width, side };
}

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);
