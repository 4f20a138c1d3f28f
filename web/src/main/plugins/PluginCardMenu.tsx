// The card's folder menu, at the pointer or near the card's corner.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { useLang } from '../../desktopShell';
import type { PluginFolder } from './pluginStorage';
import { folderTexts, pick } from './pluginTexts';

export interface PluginCardMenuProps {
  name: string;
  x: number;
  y: number;
  folders: PluginFolder[];
  currentFolder: string;
  onMove: (folderId: string | null) => void;
  onCreateAndMove: () => void;
  /** `fromKeyboard`: Escape or Tab closed it, so focus goes back to the card. */
  onClose: (fromKeyboard: boolean) => void;
}

export function PluginCardMenu({ name, x, y, folders, currentFolder, onMove, onCreateAndMove, onClose }: PluginCardMenuProps) {
  const { lang } = useLang();
  const menu = useRef<HTMLDivElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  useEffect(() => {
    // The first entry takes focus once, when the menu opens.
    menu.current?.querySelector<HTMLButtonElement>('button')?.focus();
    const close = () => latestClose.current(false);
    window.addEventListener('resize', close);
    window.addEventListener('blur', close);
    return () => {
      window.removeEventListener('resize', close);
      window.removeEventListener('blur', close);
    };
  }, []);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = [...(menu.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"],[role="menuitemradio"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const focus = (index: number) => items[(index + items.length) % items.length]?.focus();
    if (event.key === 'ArrowDown') focus(at + 1);
    else if (event.key === 'ArrowUp') focus(at - 1);
    else if (event.key === 'Home') focus(0);
    else if (event.key === 'End') focus(items.length - 1);
    else if (event.key === 'Escape' || event.key === 'Tab') onClose(true);
    else return;
    event.preventDefault();
  };
  return (
    <div className="plugin-card-menu-backdrop">
      <button type="button" className="plugin-card-menu-close" aria-label={pick(lang, folderTexts.closeMenu)} onClick={() => onClose(false)} />
      <div ref={menu} className="plugin-card-menu" role="menu" aria-label={name} style={{ left: x, top: y }} onKeyDown={onKeyDown}>
        <strong>{name}</strong>
        <span>{pick(lang, folderTexts.moveTo)}</span>
        <button type="button" role="menuitemradio" aria-checked={currentFolder === 'unfiled'} onClick={() => onMove(null)}>
          {pick(lang, folderTexts.removeFromFolder)}
        </button>
        {folders.map((folder) => (
          <button key={folder.id} type="button" role="menuitemradio" aria-checked={currentFolder === folder.id} onClick={() => onMove(folder.id)}>
            {folder.name}
          </button>
        ))}
        <hr />
        <button type="button" role="menuitem" onClick={onCreateAndMove}>
          {pick(lang, folderTexts.newAndMove)}
        </button>
      </div>
    </div>
  );
}
