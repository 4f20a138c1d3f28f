import { describe, expect, it } from 'vitest';
import { fontSizeMenuItems, soundRowMenuItems, type SoundRowMenuState } from './soundRowMenu';

const base: SoundRowMenuState = {
  selectedCount: 1,
  desktopHost: true,
  playlistTab: false,
  spotBusy: false,
  sending: false,
  renaming: false,
  removing: false,
  t: (key) => `<${key}>`,
};
const disabledIds = (state: Partial<SoundRowMenuState>) =>
  soundRowMenuItems({ ...base, ...state })
    .filter((item) => item.disabled && !item.separator)
    .map((item) => item.id);

describe('soundRowMenuItems', () => {
  it('lists the items in order; the removal only on playlist tabs', () => {
    expect(soundRowMenuItems(base).map((item) => item.id)).toEqual([
      'add-to-playlist', 'separator-location', 'browse-folder', 'reveal-file', 'separator-transfer', 'spot-session', 'send-folder', 'separator-edit', 'rename', 'separator-font', 'font-size',
    ]);
    const playlist = soundRowMenuItems({ ...base, playlistTab: true }).map((item) => item.id);
    expect(playlist.slice(8, 11)).toEqual(['rename', 'separator-remove', 'remove-playlist-membership']);
  });

  it.each([
    { state: {}, disabled: [] },
    { state: { selectedCount: 0, playlistTab: true }, disabled: ['add-to-playlist', 'browse-folder', 'reveal-file', 'spot-session', 'send-folder', 'rename', 'remove-playlist-membership'] },
    { state: { selectedCount: 3 }, disabled: ['browse-folder', 'reveal-file', 'rename'] },
    { state: { desktopHost: false }, disabled: ['reveal-file', 'send-folder'] },
    { state: { spotBusy: true, sending: true, renaming: true }, disabled: ['spot-session', 'send-folder', 'rename'] },
    { state: { playlistTab: true, removing: true }, disabled: ['remove-playlist-membership'] },
  ])('disables $disabled for $state', ({ state, disabled }) => {
    expect(disabledIds(state)).toEqual(disabled);
  });

  it('marks the table font size in its submenu', () => {
    expect(fontSizeMenuItems('large', base.t).map((item) => [item.id, item.label, item.checked])).toEqual([
      ['font-size-small', '<soundMenuFontSmall>', false],
      ['font-size-medium', '<soundMenuFontMedium>', false],
      ['font-size-large', '<soundMenuFontLarge>', true],
    ]);
  });
});
