// The waveform wire format `float32-le-peaks-v2`: little-endian float32 peaks, channel-major, with
// the shape in response headers. Bodies that do not fit their headers decode to what the body
// holds; only a channel count no sound has is refused, with a WaveformDecodeError.

export const waveformFormatTag = 'float32-le-peaks-v2';
export const defaultWaveformPoints = 1200;
/** More channels than any sound the library plays; a larger header is refused rather than allocated. */
export const maxWaveformChannels = 1024;

export interface DecodedWaveform {
  channelCount: number;
  /** One list per channel, each `pointCount` long (shorter when the body ends early). */
  channels: Float32Array[];
  /** Per point, the largest channel value, never below 0 in the channel-major form. */
  peaks: Float32Array;
  duration: number;
  pointCount: number;
  assetId?: number;
}

export class WaveformDecodeError extends Error {
  override readonly name = 'WaveformDecodeError';
}

/** The headers the decoder reads; a `Headers` object fits. */
export interface WaveformHeaders {
  get(name: string): string | null;
}

function headerNumber(headers: WaveformHeaders, name: string): number {
  const text = headers.get(name);
  if (text === null || text.trim() === '') return Number.NaN;
  return Number(text);
}

function readFloats(bytes: ArrayBuffer | ArrayBufferView): Float32Array {
  const view = ArrayBuffer.isView(bytes) ? new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength) : new DataView(bytes);
  const count = Math.floor(view.byteLength / 4);
  const values = new Float32Array(count);
  for (let i = 0; i < count; i += 1) values[i] = view.getFloat32(i * 4, true);
  return values;
}

export function decodeWaveformResponse(headers: WaveformHeaders, bytes: ArrayBuffer | ArrayBufferView): DecodedWaveform {
  const tag = (headers.get('X-Waveform-Format') ?? '').trim();
  const statedChannels = headerNumber(headers, 'X-Waveform-Channels');
  const statedPoints = headerNumber(headers, 'X-Waveform-Points');
  const statedDuration = headerNumber(headers, 'X-Waveform-Duration');
  const channelCount = Number.isNaN(statedChannels) ? 1 : Math.max(1, Math.floor(statedChannels));
  const points = Number.isNaN(statedPoints) ? 0 : Math.floor(statedPoints);
  const duration = Number.isFinite(statedDuration) && statedDuration > 0 ? statedDuration : 0;
  const values = readFloats(bytes);

  if (tag !== waveformFormatTag || !(points > 0)) {
    return { channelCount: 1, channels: [values], peaks: values.slice(), duration, pointCount: values.length };
  }
  if (!Number.isFinite(channelCount) || channelCount > maxWaveformChannels) {
    throw new WaveformDecodeError(`The waveform answer names ${String(statedChannels)} channels; at most ${maxWaveformChannels} can be shown.`);
  }
  const pointCount = Math.min(points, Math.floor(values.length / channelCount));
  const channels: Float32Array[] = [];
  for (let c = 0; c < channelCount; c += 1) {
    const from = c === 0 ? 0 : Math.min(c * points, values.length);
    channels.push(values.slice(from, Math.min(from + pointCount, values.length)));
  }
  const peaks = new Float32Array(pointCount);
  for (let i = 0; i < pointCount; i += 1) {
    let peak = 0;
    for (const channel of channels) {
      const value = channel[i] ?? 0;
      if (value > peak) peak = value;
    }
    peaks[i] = peak;
  }
  return { channelCount, channels, peaks, duration, pointCount };
}
