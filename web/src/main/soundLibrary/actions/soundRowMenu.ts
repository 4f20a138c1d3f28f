// The items of a sound row's context menu, in order, with what each runs and when it is disabled.
import type { SoundTableFontSize } from '../soundColumnLayout';

export type SoundRowMenuAction = 'send-folder' | 'font-size-small' | 'font-size-medium' | 'font-size-large';

export interface SoundRowMenuItem {
  id: string;
  label: string;
  separator?: true;
  disabled?: boolean;
  /** A command run through the command system (so its own enablement applies too). */
  command?: string;
  action?: SoundRowMenuAction;
  /** The item opens the playlist submenu. */
  submenu?: 'playlists' | 'font-size';
  checked?: boolean;
}

export type SoundRowMenuLabelKey =
  | 'scAddList'
  | 'soundMenuBrowseFolder'
  | 'soundMenuRevealFile'
  | 'soundMenuSpotSession'
  | 'soundMenuSendFolder'
  | 'rename'
  | 'remove'
  | 'soundMenuFontSize'
  | 'soundMenuFontSmall'
  | 'soundMenuFontMedium'
  | 'soundMenuFontLarge';

export interface SoundRowMenuState {
  selectedCount: number;
  desktopHost: boolean;
  playlistTab: boolean;
  /** Spotting would be refused now (a spot running, or a busy transfer for a waveform selection). */
  spotBusy: boolean;
  sending: boolean;
  renaming: boolean;
  removing: boolean;
  t: (key: SoundRowMenuLabelKey) => string;
}

const separator = (id: string): SoundRowMenuItem => ({ id, label: '', separator: true });

export function soundRowMenuItems(state: SoundRowMenuState): SoundRowMenuItem[] {
  const none = state.selectedCount === 0;
  const notOne = state.selectedCount !== 1;
  const items: SoundRowMenuItem[] = [
    { id: 'add-to-playlist', label: state.t('scAddList'), submenu: 'playlists', disabled: none },
    separator('separator-location'),
    { id: 'browse-folder', label: state.t('soundMenuBrowseFolder'), command: 'sounds.folder.browse', disabled: notOne },
    { id: 'reveal-file', label: state.t('soundMenuRevealFile'), command: 'sounds.file.reveal', disabled: notOne || !state.desktopHost },
    separator('separator-transfer'),
    { id: 'spot-session', label: state.t('soundMenuSpotSession'), command: 'sounds.session.spot', disabled: none || state.spotBusy },
    { id: 'send-folder', label: state.t('soundMenuSendFolder'), action: 'send-folder', disabled: none || !state.desktopHost || state.sending },
    separator('separator-edit'),
    { id: 'rename', label: state.t('rename'), command: 'sounds.file.rename', disabled: notOne || state.renaming },
  ];
  if (state.playlistTab) {
    items.push(separator('separator-remove'));
    items.push({ id: 'remove-playlist-membership', label: state.t('remove'), command: 'sounds.playlist.remove', disabled: none || state.removing });
  }
  items.push(separator('separator-font'));
  items.push({ id: 'font-size', label: state.t('soundMenuFontSize'), submenu: 'font-size' });
  return items;
}

const fontSizes: ReadonlyArray<[SoundTableFontSize, SoundRowMenuLabelKey]> = [
  ['small', 'soundMenuFontSmall'],
  ['medium', 'soundMenuFontMedium'],
  ['large', 'soundMenuFontLarge'],
];

export function fontSizeMenuItems(current: SoundTableFontSize, t: (key: SoundRowMenuLabelKey) => string): SoundRowMenuItem[] {
  return fontSizes.map(([size, key]) => ({ id: `font-size-${size}`, label: t(key), action: `font-size-${size}` as SoundRowMenuAction, checked: size === current }));
}
