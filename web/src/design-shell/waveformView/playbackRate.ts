// The speed slider (0 to 100) as a playback rate: 0.5 to 1 up to the middle, 1 to 2 above it.
export function speedToPlaybackRate(speed: number): number {
  const s = Number.isFinite(speed) ? Math.min(Math.max(speed, 0), 100) : 50;
  return s <= 50 ? 0.5 + (s / 50) * 0.5 : 1 + ((s - 50) / 50);
}
