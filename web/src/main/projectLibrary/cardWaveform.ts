// The small waveform of a gallery card: the combined peaks reduced to at most 120 buckets and drawn
// as a closed outline around a baseline in a 1000 × 100 box.

export const cardWaveformPoints = 180;
export const cardWaveformBuckets = 120;
const baseline = 50;
const halfHeight = 42;
const floor = 0.035;

/** Bucket i takes the largest absolute value of its points. */
export function reducePeaks(peaks: ArrayLike<number>, buckets = cardWaveformBuckets): number[] {
  const n = peaks.length;
  const b = Math.min(buckets, n);
  const out: number[] = [];
  for (let i = 0; i < b; i += 1) {
    const start = Math.floor((i * n) / b);
    const end = Math.max(start + 1, Math.floor(((i + 1) * n) / b));
    let largest = 0;
    for (let p = start; p < end; p += 1) largest = Math.max(largest, Math.abs(peaks[p] ?? 0));
    out.push(largest);
  }
  return out;
}

/** The outline's path, or null when there is nothing to draw (no peaks, or all zero). */
export function cardWaveformPath(peaks: ArrayLike<number>): string | null {
  const buckets = reducePeaks(peaks);
  const largest = buckets.reduce((max, value) => Math.max(max, value), 0);
  if (buckets.length === 0 || !(largest > 0)) return null;
  const span = Math.max(1, buckets.length - 1);
  const heights = buckets.map((value) => Math.max(floor, Math.min(1, value / largest)) * halfHeight);
  const x = (i: number) => ((i / span) * 1000).toFixed(1);
  const top = heights.map((h, i) => `${i === 0 ? 'M' : 'L'}${x(i)},${(baseline - h).toFixed(2)}`);
  const bottom = heights.map((_, j) => {
    const i = heights.length - 1 - j;
    return `L${x(i)},${(baseline + (heights[i] ?? 0)).toFixed(2)}`;
  });
  return `${top.join(' ')} ${bottom.join(' ')} Z`;
}
