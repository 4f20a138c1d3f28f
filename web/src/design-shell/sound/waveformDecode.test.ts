import { describe, expect, it } from 'vitest';
import { decodeWaveformResponse, maxWaveformChannels, WaveformDecodeError } from './waveformDecode';

const floatBytes = (values: number[], extraBytes = 0): Uint8Array => {
  const bytes = new Uint8Array(values.length * 4 + extraBytes).fill(0xff);
  const view = new DataView(bytes.buffer);
  values.forEach((value, i) => view.setFloat32(i * 4, value, true));
  return bytes;
};

const headers = (fields: Record<string, string>): Headers => new Headers(fields);
const v2 = (channels: string, points: string, duration = '2.5') =>
  headers({ 'X-Waveform-Format': 'float32-le-peaks-v2', 'X-Waveform-Channels': channels, 'X-Waveform-Points': points, 'X-Waveform-Duration': duration });

const plain = (waveform: ReturnType<typeof decodeWaveformResponse>) => ({
  channelCount: waveform.channelCount,
  channels: waveform.channels.map((channel) => [...channel]),
  peaks: [...waveform.peaks],
  pointCount: waveform.pointCount,
  duration: waveform.duration,
});

describe('decodeWaveformResponse', () => {
  it.each<[string, Headers, Uint8Array, ReturnType<typeof plain>]>([
    [
      'two channels of three points; a trailing partial float is dropped',
      v2('2', '3'),
      floatBytes([0.125, -0.5, 0.25, 0.75, -0.125, 0.5], 1),
      { channelCount: 2, channels: [[0.125, -0.5, 0.25], [0.75, -0.125, 0.5]], peaks: [0.75, 0, 0.5], pointCount: 3, duration: 2.5 },
    ],
    [
      'a body shorter than channels × points gives shorter channels',
      v2('2', '3'),
      floatBytes([0.5, 0.25, 0.125, 1]),
      { channelCount: 2, channels: [[0.5, 0.25], [1]], peaks: [1, 0.25], pointCount: 2, duration: 2.5 },
    ],
    [
      'a body longer than its headers keeps the stated points',
      v2('1', '2'),
      floatBytes([0.5, 0.25, 0.75]),
      { channelCount: 1, channels: [[0.5, 0.25]], peaks: [0.5, 0.25], pointCount: 2, duration: 2.5 },
    ],
    [
      'another tag is one channel of every float',
      headers({ 'X-Waveform-Format': 'float32-le-peaks-v1', 'X-Waveform-Channels': '2', 'X-Waveform-Points': '1' }),
      floatBytes([0.5, -0.25]),
      { channelCount: 1, channels: [[0.5, -0.25]], peaks: [0.5, -0.25], pointCount: 2, duration: 0 },
    ],
    [
      'zero points is the fallback layout even with the right tag',
      v2('2', '0'),
      floatBytes([0.5, 0.25]),
      { channelCount: 1, channels: [[0.5, 0.25]], peaks: [0.5, 0.25], pointCount: 2, duration: 2.5 },
    ],
    [
      'unreadable headers: channels count 1, points 0, duration 0',
      headers({ 'X-Waveform-Format': 'float32-le-peaks-v2', 'X-Waveform-Channels': 'many', 'X-Waveform-Points': 'x', 'X-Waveform-Duration': '-3' }),
      floatBytes([0.5]),
      { channelCount: 1, channels: [[0.5]], peaks: [0.5], pointCount: 1, duration: 0 },
    ],
    [
      'a channel count below 1 counts as 1; NaN values never become peaks',
      v2('0', '2'),
      floatBytes([Number.NaN, 0.5]),
      { channelCount: 1, channels: [[Number.NaN, 0.5]], peaks: [0, 0.5], pointCount: 2, duration: 2.5 },
    ],
    [
      'an empty body with stated points decodes to empty channels',
      v2('3', '100'),
      floatBytes([]),
      { channelCount: 3, channels: [[], [], []], peaks: [], pointCount: 0, duration: 2.5 },
    ],
    [
      'endless points are bounded by the body',
      v2('2', 'Infinity'),
      floatBytes([0.5, 0.25, 0.125, 1]),
      { channelCount: 2, channels: [[0.5, 0.25], []], peaks: [0.5, 0.25], pointCount: 2, duration: 2.5 },
    ],
  ])('%s', (_name, given, bytes, expected) => {
    expect(plain(decodeWaveformResponse(given, bytes))).toEqual(expected);
  });

  it('reads a byte view at an offset', () => {
    const body = floatBytes([0, 0.5, 0.25]);
    expect([...decodeWaveformResponse(v2('1', '2'), body.subarray(4)).peaks]).toEqual([0.5, 0.25]);
  });

  it.each(['Infinity', String(maxWaveformChannels + 1), '1e12'])('refuses %s channels with a WaveformDecodeError instead of allocating them', (channels) => {
    expect(() => decodeWaveformResponse(v2(channels, '4'), floatBytes([0.5]))).toThrow(WaveformDecodeError);
  });
});
