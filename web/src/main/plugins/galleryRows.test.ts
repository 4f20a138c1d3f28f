import { describe, expect, it } from 'vitest';
import { buildGalleryRows, targetRowHeight } from './galleryRows';

describe('gallery rows', () => {
  it.each([
    [1000, 479, 140],
    [1000, 480, 180],
    [1000, 699, 180],
    [539, 700, 185],
    [540, 700, 220],
    [540, 0, 220],
  ])('width %i and height %i give rows of %i px', (width, height, target) => expect(targetRowHeight(width, height)).toBe(target));

  it('fills rows up to the target and justifies them', () => {
    const rows = buildGalleryRows([1.6, 1.6, 1.6, 1.6], 1000, 220);
    expect(rows.map((row) => row.count)).toEqual([3, 1]);
    const [first, last] = rows;
    expect(first?.height).toBeCloseTo((1000 - 40) / 4.8);
    expect(first?.widths.reduce((a, b) => a + b, 0)).toBeCloseTo(1000 - 40);
    expect(last?.height).toBe(220);
  });

  it('closes a row before a card that would shrink it below 0.78 of the target', () => {
    // Two square cards leave the row at 680 / 2 = 340 px; the wide card would bring it to
    // 660 / 4 = 165 px, below 0.78 × 220, so it starts the next row.
    const rows = buildGalleryRows([1, 1, 2], 700, 220);
    expect(rows.map((row) => row.count)).toEqual([2, 1]);
    expect(rows[0]?.height).toBe(220);
  });

  it('clamps ratios and builds nothing without a width', () => {
    expect(buildGalleryRows([10], 300, 220)[0]?.widths[0]).toBeCloseTo(300);
    expect(buildGalleryRows([0], 1000, 220)[0]?.widths[0]).toBeCloseTo(220 * 1.6);
    expect(buildGalleryRows([1, 1], 0, 220)).toEqual([]);
  });
});
