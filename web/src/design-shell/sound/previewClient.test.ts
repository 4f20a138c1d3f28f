import { beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell';
import { configurePreview, fetchPreviewStatus, isPreviewActive, isPreviewPlaying, playPreview, previewDisplayState, stopPreview } from './previewClient';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);
beforeEach(() => request.mockReset().mockResolvedValue({ state: 'playing' }));

const post = (body: unknown) => ({ method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

describe('preview client', () => {
  it.each<[string, () => Promise<unknown>, unknown[]]>([
    [
      'play sends only the fields given',
      () => playPreview({ owner: 'chat', path: '/s/a.wav', startSeconds: 0, endSeconds: null, playbackRate: 1, volumeGain: 1.2, commandId: 5 }),
      ['/audio-preview/play', post({ owner: 'chat', path: '/s/a.wav', startSeconds: 0, endSeconds: null, playbackRate: 1, volumeGain: 1.2, commandId: 5 })],
    ],
    ['stop', () => stopPreview('sounds', 6), ['/audio-preview/stop', post({ owner: 'sounds', commandId: 6 })]],
    [
      'configure puts the owner first',
      () => configurePreview('projects', { commandId: 7, channels: [1], mono: true }),
      ['/audio-preview/configure', post({ owner: 'projects', commandId: 7, channels: [1], mono: true })],
    ],
    ['status', () => fetchPreviewStatus(), ['/audio-preview/status']],
  ])('%s', async (_name, call, expected) => {
    await expect(call()).resolves.toEqual({ state: 'playing' });
    expect(request.mock.calls).toEqual([expected]);
  });

  it.each<[string, boolean, boolean, string]>([
    ['preparing', false, false, 'starting'],
    ['starting', true, false, 'starting'],
    ['playing', true, true, 'playing'],
    ['stopped', false, false, 'stopped'],
    ['error', false, false, 'stopped'],
    ['something new', false, false, 'stopped'],
  ])('state %s: active %s, playing %s, shown as %s', (state, active, playing, shown) => {
    expect([isPreviewActive({ state }), isPreviewPlaying({ state }), previewDisplayState(state)]).toEqual([active, playing, shown]);
  });
});
