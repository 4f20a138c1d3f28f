import { afterEach, describe, expect, it, vi } from 'vitest';
import { previewVolumeChangedEventName } from './previewEvents';
import { readPreviewVolume, writePreviewVolume } from './previewVolume';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('preview volume', () => {
  it.each<[string | null, number]>([
    [null, 100],
    [' 57.6 ', 58],
    ['', 100],
    ['  ', 100],
    ['loud', 100],
    ['-4', 0],
    ['250', 100],
  ])('stored %j reads as %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('quillarby.designShell.soundsVolume', stored);
    expect(readPreviewVolume('sounds')).toBe(expected);
  });

  it('reads 100 when storage fails', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(readPreviewVolume('chat')).toBe(100);
  });

  it('stores the rounded, clamped value per owner and announces it, even when storage fails', () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener(previewVolumeChangedEventName, listener);
    writePreviewVolume('projects', 42.4);
    expect(localStorage.getItem('quillarby.designShell.projectsVolume')).toBe('42');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    writePreviewVolume('sounds', 140);
    window.removeEventListener(previewVolumeChangedEventName, listener);
    expect(seen).toEqual([
      { scope: 'projects', value: 42 },
      { scope: 'sounds', value: 100 },
    ]);
  });
});
