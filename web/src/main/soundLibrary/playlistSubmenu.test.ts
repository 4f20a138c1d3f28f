import { describe, expect, it } from 'vitest';
import { translate } from '../../desktopShell/LanguageProvider';
import { folder, playlist, summaryOf } from '../sidebar/summaryFixture.testkit';
import { playlistFolderPaths, playlistSubmenuItems, type PlaylistSubmenuState } from './playlistSubmenu';

const state = (overrides: Partial<PlaylistSubmenuState>): PlaylistSubmenuState => ({
  summary: summaryOf({}),
  summaryFailed: false,
  activePlaylistId: null,
  addRunning: false,
  createRunning: false,
  hasSelection: true,
  t: (key) => translate('en', key),
  ...overrides,
});
const shown = (items: ReturnType<typeof playlistSubmenuItems>) => items.map((item) => `${item.id}|${item.label}|${item.disabled ? 'off' : 'on'}`);

describe('the add-to-playlist submenu', () => {
  it('names playlists with their folder path, in summary order, the active one disabled', () => {
    const summary = summaryOf({
      folders: [folder(1, 'Foley'), folder(2, 'Doors', 1), folder(3, 'Loop A', 4), folder(4, 'Loop B', 3)],
      playlists: [playlist(7, 'Top'), playlist(8, 'Wood', 2), { ...playlist(9, 'Lost', 99), folder_name: 'Old' } as ReturnType<typeof playlist>, playlist(10, 'Round', 3)],
    });
    expect(shown(playlistSubmenuItems(state({ summary, activePlaylistId: 8 })))).toEqual([
      'playlist-7|Top|on',
      'playlist-8|Foley / Doors / Wood|off',
      'playlist-9|Old / Lost|on',
      'playlist-10|Loop B / Loop A / Round|on',
      'playlist-new-separator||off',
      'playlist-new|New Playlist…|on',
    ]);
    expect(playlistFolderPaths(summary.folders).get(4)).toBe('Loop A / Loop B');
  });

  it.each<[string, Partial<PlaylistSubmenuState>, string[]]>([
    ['loading', { summary: undefined }, ['playlist-empty|Loading playlists…|off', 'playlist-new|New Playlist…|on']],
    ['failed', { summary: undefined, summaryFailed: true }, ['playlist-empty|Could not load playlists|off', 'playlist-new|New Playlist…|on']],
    ['none yet, nothing selected', { hasSelection: false }, ['playlist-empty|No playlists yet|off', 'playlist-new|New Playlist…|off']],
    ['while adding and creating', { summary: summaryOf({ playlists: [playlist(1, 'A')] }), addRunning: true, createRunning: true }, ['playlist-1|A|off', 'playlist-new|New Playlist…|off']],
  ])('%s', (_name, overrides, expected) => {
    expect(shown(playlistSubmenuItems(state(overrides))).filter((item) => !item.startsWith('playlist-new-separator'))).toEqual(expected);
  });
});
