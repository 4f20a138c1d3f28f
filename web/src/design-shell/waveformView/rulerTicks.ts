// The ticks of the time ruler over a waveform: at most five, on a round step, the sound's end
// always marked.
import { formatClock } from './clockText';

export type RulerTickEdge = 'start' | 'middle' | 'end';

export interface RulerTick {
  seconds: number;
  percent: number;
  label: string;
  edge: RulerTickEdge;
}

const maxTicks = 5;
const stepFactors = [1, 2, 2.5, 5, 10];

/** The first of 1, 2, 2.5, 5 and 10 times the power of ten below `x` that is at least `x`. */
export function rulerStep(x: number): number {
  const power = 10 ** Math.floor(Math.log10(x));
  for (const factor of stepFactors) {
    // A hair of tolerance keeps 0.3 from missing 3 × 0.1 by rounding.
    if (factor * power >= x - power * 1e-9) return factor * power;
  }
  return 10 * power;
}

export function rulerTicks(durationSeconds: number): RulerTick[] {
  const d = Number.isFinite(durationSeconds) ? durationSeconds : 0;
  if (d <= 0) return [{ seconds: 0, percent: 0, label: formatClock(0), edge: 'start' }];
  const step = rulerStep(Math.max(0.01, d / 4));
  const times: number[] = [];
  for (let i = 0; times.length < maxTicks; i += 1) {
    const t = i * step;
    if (t >= d - step * 1e-9) break;
    times.push(t);
  }
  const last = times[times.length - 1] ?? 0;
  if (d - last > 0.45 * step && times.length < maxTicks) times.push(d);
  else times[times.length - 1] = d;
  return times.map((seconds, index) => ({
    seconds,
    percent: (seconds / d) * 100,
    label: formatClock(seconds),
    edge: index === 0 ? 'start' : index === times.length - 1 ? 'end' : 'middle',
  }));
}
