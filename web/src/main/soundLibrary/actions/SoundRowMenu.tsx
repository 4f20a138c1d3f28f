// The context menu of a result row, with its playlist and font-size submenus.
import { useState } from 'react';
import { ContextMenu } from '../../../design-shell';
import { formatChord } from '../../../design-shell/commands/chords';
import { resolveCommandBindings } from '../../../design-shell/commands/commandRegistry';
import type { ShortcutOverrides } from '../../../design-shell/commands/commandRegistry';
import type { PlaylistMenuItem } from '../playlistSubmenu';
import type { SoundRowMenuAction, SoundRowMenuItem } from './soundRowMenu';
import { submenuPlacement, type SubmenuPlacement } from './submenuPlacement';
import './SoundRowMenu.css';

export interface SoundRowMenuProps {
  x: number;
  y: number;
  items: readonly SoundRowMenuItem[];
  playlistItems: readonly PlaylistMenuItem[];
  fontSizeItems: readonly SoundRowMenuItem[];
  overrides: ShortcutOverrides;
  onCommand: (commandId: string) => void;
  onAction: (action: SoundRowMenuAction) => void;
  onPlaylist: (item: PlaylistMenuItem) => void;
  onClose: () => void;
}

interface OpenSubmenu {
  id: string;
  placement: SubmenuPlacement;
}

export function SoundRowMenu(props: SoundRowMenuProps) {
  const [submenu, setSubmenu] = useState<OpenSubmenu | null>(null);
  const submenuItems = (item: SoundRowMenuItem): readonly (SoundRowMenuItem | PlaylistMenuItem)[] =>
    item.submenu === 'playlists' ? props.playlistItems : item.submenu === 'font-size' ? props.fontSizeItems : [];

  const hover = (item: SoundRowMenuItem, element: HTMLElement) => {
    if (!item.submenu || item.disabled) {
      setSubmenu(null);
      return;
    }
    const box = element.getBoundingClientRect();
    setSubmenu({ id: item.id, placement: submenuPlacement(box, submenuItems(item).length, window.innerWidth, window.innerHeight) });
  };

  const choose = (item: SoundRowMenuItem) => {
    if (item.submenu || item.disabled) return;
    props.onClose();
    if (item.command) props.onCommand(item.command);
    else if (item.action) props.onAction(item.action);
  };

  const chooseSub = (item: SoundRowMenuItem | PlaylistMenuItem) => {
    if (item.disabled || item.separator) return;
    props.onClose();
    if ('action' in item && item.action) props.onAction(item.action);
    else props.onPlaylist(item as PlaylistMenuItem);
  };

  const shortcut = (command?: string) =>
    command
      ? resolveCommandBindings(command, props.overrides)
          .map((chord) => formatChord(chord))
          .join(' / ')
      : '';

  const openItem = submenu ? props.items.find((item) => item.id === submenu.id) : undefined;

  return (
    <div className="sound-row-menu-layer">
      <button
        type="button"
        className="sound-row-menu-scrim"
        aria-label="Close menu"
        onClick={props.onClose}
        onContextMenu={(event) => {
          event.preventDefault();
          props.onClose();
        }}
      />
      <ContextMenu className="ds-ctx-menu sound-row-menu" x={props.x} y={props.y}>
        {props.items.map((item) =>
          item.separator ? (
            <div key={item.id} className="sound-row-menu-separator" role="separator" data-id={item.id} />
          ) : (
            <button
              key={item.id}
              type="button"
              role="menuitem"
              data-id={item.id}
              disabled={item.disabled}
              aria-haspopup={item.submenu ? 'menu' : undefined}
              aria-expanded={item.submenu ? submenu?.id === item.id : undefined}
              onPointerEnter={(event) => hover(item, event.currentTarget)}
              onClick={() => choose(item)}
            >
              <span className="sound-row-menu-label">{item.label}</span>
              {item.submenu ? <span className="sound-row-menu-more">›</span> : <span className="sound-row-menu-shortcut">{shortcut(item.command)}</span>}
            </button>
          ),
        )}
      </ContextMenu>
      {submenu && openItem ? (
        <div
          role="menu"
          className="ds-ctx-menu sound-row-submenu"
          data-side={submenu.placement.side}
          style={{ left: submenu.placement.left, top: submenu.placement.top, width: submenu.placement.width }}
        >
          {submenuItems(openItem).map((item) =>
            item.separator ? (
              <div key={item.id} className="sound-row-menu-separator" role="separator" />
            ) : (
              <button
                key={item.id}
                type="button"
                role={'checked' in item ? 'menuitemradio' : 'menuitem'}
                aria-checked={'checked' in item ? item.checked === true : undefined}
                data-id={item.id}
                disabled={item.disabled}
                onClick={() => chooseSub(item)}
              >
                <span className="sound-row-menu-tick">{'checked' in item && item.checked ? '✓' : ''}</span>
                <span className="sound-row-menu-label">{item.label}</span>
              </button>
            ),
          )}
        </div>
      ) : null}
    </div>
  );
}
