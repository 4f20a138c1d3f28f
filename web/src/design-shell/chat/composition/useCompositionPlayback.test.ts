import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { playPreview, stopPreview, type AudioPreviewStatus } from '../../sound';
import { useCompositionPlayback } from './useCompositionPlayback';

vi.mock('../../sound', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../sound')>()),
  playPreview: vi.fn(),
  stopPreview: vi.fn(),
}));
const play = vi.mocked(playPreview);
const stop = vi.mocked(stopPreview);

const status = (patch: Partial<AudioPreviewStatus>): AudioPreviewStatus => ({
  owner: 'chat',
  state: 'playing',
  playing: true,
  position: 0,
  duration: 4,
  rangeStart: 0,
  rangeEnd: 4,
  rate: 1,
  loop: false,
  commandId: 1,
  ...patch,
});
const range = { path: '/renders/mix.wav', rangeStart: 0, position: 0, end: 4 };

beforeEach(() => {
  play.mockReset();
  stop.mockReset();
  stop.mockResolvedValue(status({ state: 'stopped', playing: false }));
});
afterEach(cleanup);

describe('composition playback', () => {
  it('plays when the player plays', async () => {
    play.mockResolvedValue(status({}));
    const { result } = renderHook(() => useCompositionPlayback('cmp-1'));
    await act(async () => expect(await result.current.start({ kind: 'all' }, range)).toBe(true));
    expect(result.current.playing).toEqual({ kind: 'all' });
  });

  it.each([
    ['the reason', 'No audio output device is available.', 'No audio output device is available.'],
    ['the fallback without one', '', 'Audio preview is unavailable.'],
  ])('fails with %s when the player answers the error state, and shows nothing as playing', async (_, error, message) => {
    play.mockResolvedValue(status({ state: 'error', playing: false, error }));
    const { result } = renderHook(() => useCompositionPlayback('cmp-1'));
    await act(async () => {
      await expect(result.current.start({ kind: 'all' }, range)).rejects.toThrow(message);
    });
    expect(result.current.playing).toBeNull();
    // The player is not this editor's: leaving sends no stop for it.
    const stopsBefore = stop.mock.calls.length;
    act(() => result.current.stop());
    expect(stop.mock.calls.length).toBe(stopsBefore);
  });
});
