import { describe, expect, it } from 'vitest';
import { cardWaveformPath, reducePeaks } from './cardWaveform';

describe('card waveform', () => {
  it('reduces to at most 120 buckets of the largest absolute value', () => {
    const peaks = Array.from({ length: 180 }, (_, i) => (i === 91 ? -0.9 : 0.1));
    const buckets = reducePeaks(peaks);
    expect(buckets).toHaveLength(120);
    expect(Math.max(...buckets)).toBeCloseTo(0.9);
    expect(reducePeaks([0.2, 0.4])).toEqual([0.2, 0.4]);
  });

  it('draws a closed outline around the baseline with a floor height', () => {
    const path = cardWaveformPath([0, 1]);
    expect(path).toBe('M0.0,48.53 L1000.0,8.00 L1000.0,92.00 L0.0,51.47 Z');
  });

  it.each([[[]], [[0, 0, 0]]])('has nothing to draw for %j', (peaks) => {
    expect(cardWaveformPath(peaks)).toBeNull();
  });
});
