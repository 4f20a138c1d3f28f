import { describe, expect, it } from 'vitest';
import { normalizeDragPath } from './dragPathNormalization';

describe('drag path normalization', () => {
  it.each([
    ['  C:/Sounds/Rain.WAV ', 'c:\\sounds\\rain.wav'],
    ['\\\\?\\C:\\Sounds\\Rain.wav', 'c:\\sounds\\rain.wav'],
    ['\\\\?\\UNC\\Server\\Share\\a.wav', '\\\\server\\share\\a.wav'],
    ['//?/unc/server/share/a.wav', '\\\\server\\share\\a.wav'],
    ['\\\\Server\\Share\\a.wav', '\\\\server\\share\\a.wav'],
    ['/home/me/Take.wav', '\\home\\me\\take.wav'],
  ])('%s', (path, expected) => {
    expect(normalizeDragPath(path)).toBe(expected);
  });
});
