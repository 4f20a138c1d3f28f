// The justified gallery: rows of cards whose heights follow a target, widths from each picture's
// ratio.

export const galleryGap = 20;

export function targetRowHeight(width: number, height: number): number {
  if (height > 0 && height < 700) return height < 480 ? 140 : 180;
  return width < 540 ? 185 : 220;
}

export const clampRatio = (ratio: number): number => (Number.isFinite(ratio) && ratio > 0 ? Math.min(2, Math.max(0.65, ratio)) : 1.6);

export interface GalleryRow {
  /** Indexes of the row's cards in the list given. */
  start: number;
  count: number;
  height: number;
  widths: number[];
}

export function buildGalleryRows(ratios: readonly number[], width: number, target: number): GalleryRow[] {
  if (!(width > 0)) return [];
  const rows: GalleryRow[] = [];
  let index = 0;
  while (index < ratios.length) {
    const start = index;
    let sum = 0;
    let count = 0;
    while (index < ratios.length) {
      const ratio = clampRatio(ratios[index] as number);
      const heightWith = (width - galleryGap * count) / (sum + ratio);
      if (count > 0 && heightWith < 0.78 * target) break;
      sum += ratio;
      count += 1;
      index += 1;
      if (heightWith <= target) break;
    }
    const height = Math.min(target, (width - galleryGap * (count - 1)) / sum);
    const widths = ratios.slice(start, start + count).map((ratio) => height * clampRatio(ratio));
    rows.push({ start, count, height, widths });
  }
  return rows;
}
