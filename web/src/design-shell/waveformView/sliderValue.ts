// The value of a slider at a place along its track, and its keyboard steps.

export interface SliderRange {
  min: number;
  max: number;
  step: number;
}

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);

/** Snaps to the step counted from min, within the range. */
export function snapSliderValue(value: number, { min, max, step }: SliderRange): number {
  const snapped = step > 0 ? min + Math.round((value - min) / step) * step : value;
  // Rounding keeps steps such as 0.1 free of binary noise.
  return clamp(Number(snapped.toFixed(10)), min, max);
}

/** The value at `share` (0 to 1) of the track. */
export function sliderValueAt(share: number, range: SliderRange): number {
  const s = Number.isFinite(share) ? clamp(share, 0, 1) : 0;
  return snapSliderValue(range.min + s * (range.max - range.min), range);
}

/** The value after a key, or null for a key the slider does not take. */
export function sliderValueForKey(key: string, value: number, range: SliderRange): number | null {
  switch (key) {
    case 'Home':
      return range.min;
    case 'End':
      return range.max;
    case 'ArrowLeft':
    case 'ArrowDown':
      return snapSliderValue(value - range.step, range);
    case 'ArrowRight':
    case 'ArrowUp':
      return snapSliderValue(value + range.step, range);
    default:
      return null;
  }
}
