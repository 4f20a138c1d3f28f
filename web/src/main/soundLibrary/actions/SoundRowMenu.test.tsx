import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PlaylistMenuItem } from '../playlistSubmenu';
import { SoundRowMenu, type SoundRowMenuProps } from './SoundRowMenu';
import { fontSizeMenuItems, soundRowMenuItems } from './soundRowMenu';

const t = (key: string) => key;
const playlists: PlaylistMenuItem[] = [
  { id: 'playlist-1', label: 'Rain', disabled: false, playlistId: 1 },
  { id: 'playlist-2', label: 'Work / Doors', disabled: true, playlistId: 2 },
  { id: 'playlist-new-separator', label: '', disabled: true, separator: true },
  { id: 'playlist-new', label: 'New playlist…', disabled: false },
];

function renderMenu(overrides: Partial<SoundRowMenuProps> = {}) {
  const props: SoundRowMenuProps = {
    x: 40,
    y: 50,
    items: soundRowMenuItems({ selectedCount: 1, desktopHost: false, playlistTab: false, spotBusy: false, sending: false, renaming: false, removing: false, t }),
    playlistItems: playlists,
    fontSizeItems: fontSizeMenuItems('medium', t),
    overrides: {},
    onCommand: vi.fn(),
    onAction: vi.fn(),
    onPlaylist: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  render(<SoundRowMenu {...props} />);
  return props;
}

const item = (id: string) => document.querySelector<HTMLButtonElement>(`button[data-id="${id}"]`) as HTMLButtonElement;

describe('SoundRowMenu', () => {
  afterEach(cleanup);

  it('opens the playlist submenu on hover and adds to the chosen playlist', () => {
    const props = renderMenu();
    fireEvent.pointerEnter(item('add-to-playlist'));
    expect(item('playlist-2').disabled).toBe(true);
    fireEvent.click(item('add-to-playlist'));
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.click(item('playlist-2'));
    expect(props.onPlaylist).not.toHaveBeenCalled();
    fireEvent.click(item('playlist-1'));
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(props.onPlaylist).toHaveBeenCalledWith(expect.objectContaining({ playlistId: 1 }));
  });

  it('closes a submenu when another item is hovered', () => {
    renderMenu();
    fireEvent.pointerEnter(item('font-size'));
    expect(item('font-size-medium').getAttribute('aria-checked')).toBe('true');
    fireEvent.pointerEnter(item('rename'));
    expect(item('font-size-medium')).toBeNull();
  });

  it('runs commands and actions and closes; disabled items do nothing', () => {
    const props = renderMenu();
    fireEvent.click(item('send-folder'));
    expect(props.onAction).not.toHaveBeenCalled();
    fireEvent.click(item('rename'));
    expect(props.onCommand).toHaveBeenCalledWith('sounds.file.rename');
    fireEvent.pointerEnter(item('font-size'));
    fireEvent.click(item('font-size-large'));
    expect(props.onAction).toHaveBeenCalledWith('font-size-large');
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it('closes on the scrim, by click or right click', () => {
    const props = renderMenu();
    fireEvent.click(screen.getByRole('button', { name: 'Close menu' }));
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Close menu' }));
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it('shows the command chords beside the items', () => {
    renderMenu({ overrides: { 'sounds.file.rename': ['Primary+KeyR', 'F2'] } });
    expect(item('rename').textContent).toMatch(/R \/ F2$/);
  });
});
