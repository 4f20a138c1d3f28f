// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

// The start-up loader crops and tints the logo picture by its pixel coordinates, so the picture
// must keep its size; it carries no transparency (the tint reads only its colours).
describe('logo picture', () => {
  const bytes = readFileSync(new URL('./assets/quillarby-logo-source.png', import.meta.url));
  const header = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

  it('is a PNG whose first chunk is the image header', () => {
    expect([...bytes.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    expect(bytes.subarray(12, 16).toString('latin1')).toBe('IHDR');
  });

  it('is 1122 × 1402 pixels of RGB colour', () => {
    expect({ width: header.getUint32(16), height: header.getUint32(20), colourType: header.getUint8(25) }).toEqual({
      width: 1122,
      height: 1402,
      colourType: 2,
    });
  });
});
