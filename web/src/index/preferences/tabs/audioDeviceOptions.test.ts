import { describe, expect, it } from 'vitest';
import { deviceOptions, sampleRateChoices } from './audioDeviceOptions';

describe('audio device options', () => {
  it.each([
    ['system default first', ['A', 'B'], '', ['', 'A', 'B']],
    ['a listed device is not repeated', ['A', 'B'], 'B', ['', 'A', 'B']],
    ['a vanished device is kept at the top', ['A'], 'Old mic', ['', 'Old mic', 'A']],
    ['nothing listed', [], 'Old mic', ['', 'Old mic']],
  ])('%s', (_name, listed, stored, values) => {
    const options = deviceOptions(listed, stored, 'Default');
    expect(options.map((option) => option.value)).toEqual(values);
    expect(options[0]).toEqual({ value: '', label: 'Default' });
  });

  it.each([
    [undefined, 48000, [44100, 48000, 96000]],
    [[], 44100, [44100, 48000, 96000]],
    [[22050], 22050, [22050]],
    [[48000, 96000], 44100, [44100, 48000, 96000]],
    [[44100, 48000], 88200, [44100, 48000, 88200]],
    [undefined, 32000, [32000, 44100, 48000, 96000]],
  ])('sample rates of %j with %d stored', (listed, stored, expected) => {
    expect(sampleRateChoices(listed, stored)).toEqual(expected);
  });
});
