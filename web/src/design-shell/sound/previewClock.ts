// The preview clock: the playhead between two status answers, extrapolated from the last one.
import type { AudioPreviewStatus } from './previewClient';

export interface PreviewClock {
  playing: boolean;
  position: number;
  rangeStart: number;
  rangeEnd: number;
  rate: number;
  loop: boolean;
  /** Page clock (ms) when `position` was true. */
  syncedAt: number;
}

const finiteOr = (value: unknown, fallback: number): number => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

export function previewClockFromStatus(
  status: Pick<AudioPreviewStatus, 'state' | 'position' | 'rangeStart' | 'rangeEnd' | 'duration' | 'rate' | 'effectiveRate' | 'loop'>,
  now: number = Date.now(),
): PreviewClock {
  const rangeStart = Math.max(0, finiteOr(status.rangeStart, 0));
  const statedEnd = finiteOr(status.rangeEnd, 0);
  const end = statedEnd !== 0 ? statedEnd : finiteOr(status.duration, 0);
  return {
    playing: status.state === 'playing',
    position: Math.max(0, finiteOr(status.position, 0)),
    rangeStart,
    rangeEnd: Math.max(rangeStart, end),
    rate: Math.max(0.01, finiteOr(status.effectiveRate, finiteOr(status.rate, 1))),
    loop: status.loop === true,
    syncedAt: now,
  };
}

/** Where the playhead is now: advanced by the rate while playing, wrapped in a loop, held at the range end. */
export function previewClockPosition(clock: PreviewClock, now: number = Date.now()): number {
  if (!clock.playing) return clock.position;
  const elapsedMs = Math.max(0, now - clock.syncedAt);
  const position = clock.position + (elapsedMs / 1000) * clock.rate;
  if (clock.loop && clock.rangeEnd > clock.rangeStart) {
    const length = clock.rangeEnd - clock.rangeStart;
    const offset = (position - clock.rangeStart) % length;
    return clock.rangeStart + (offset < 0 ? offset + length : offset);
  }
  return clock.rangeEnd === 0 ? position : Math.min(position, clock.rangeEnd);
}
