// The outline of a waveform as an SVG path in a box 1000 wide: peaks bucketed down to at most
// `maxPoints`, mirrored around the centre line.
import { defaultWaveformPoints } from './waveformDecode';

export const waveformPathWidth = 1000;
const minimumDrawnPeak = 0.006;

const point = (x: number, y: number): string => `${x.toFixed(2)} ${y.toFixed(2)}`;

export function waveformSvgPath(peaks: ArrayLike<number>, centre = 50, halfHeight = 44, maxPoints: number = defaultWaveformPoints): string {
  const n = peaks.length;
  if (n === 0) return '';
  const limit = Number.isFinite(maxPoints) ? Math.floor(maxPoints) : n;
  const buckets = Math.min(Math.max(limit, 1), n);
  const xs: number[] = [];
  const heights: number[] = [];
  for (let i = 0; i < buckets; i += 1) {
    const from = Math.floor((i * n) / buckets);
    const to = Math.max(from + 1, Math.floor(((i + 1) * n) / buckets));
    let peak = 0;
    for (let j = from; j < to; j += 1) {
      const value = Number(peaks[j]);
      if (value > peak) peak = value;
    }
    let positions = 0;
    let reaching = 0;
    for (let j = from; j < to; j += 1) {
      const value = Number(peaks[j]);
      if ((value > 0 ? value : 0) === peak) {
        positions += j + 0.5;
        reaching += 1;
      }
    }
    xs.push((positions / reaching / n) * waveformPathWidth);
    heights.push(Math.min(Math.max(peak, minimumDrawnPeak), 1));
  }
  const first = heights[0] ?? minimumDrawnPeak;
  const last = heights[heights.length - 1] ?? minimumDrawnPeak;
  const upper = [point(0, centre - first * halfHeight), ...xs.map((x, i) => point(x, centre - (heights[i] ?? 0) * halfHeight)), point(waveformPathWidth, centre - last * halfHeight)];
  const lower = [point(waveformPathWidth, centre + last * halfHeight)];
  for (let i = buckets - 1; i >= 0; i -= 1) lower.push(point(xs[i] ?? 0, centre + (heights[i] ?? 0) * halfHeight));
  lower.push(point(0, centre + first * halfHeight));
  return `M${upper.join(' L')} L${lower.join(' L')} Z`;
}
