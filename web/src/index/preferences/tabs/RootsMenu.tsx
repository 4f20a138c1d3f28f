// The project library's roots menu: add folders, or remove one root. Arrow keys move through the
// enabled items (wrapping), Home and End jump, Escape closes and gives the focus back to the button.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useLang } from '../../../desktopShell';

export interface RootsMenuProps {
  roots: readonly string[];
  onAdd: () => void;
  onRemove: (root: string) => void;
}

const itemSelector = '[role="menuitem"]:not(:disabled)';

function BinIcon() {
  return (
    <svg className="pref-bin-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" />
    </svg>
  );
}

export function RootsMenu({ roots, onAdd, onRemove }: RootsMenuProps) {
  const { t } = useLang();
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  // After a root is removed, the focus stays in the menu on the item that took its place.
  const focusAfterRemoval = useRef<number | null>(null);

  useEffect(() => {
    const index = focusAfterRemoval.current;
    if (index === null || !open) return;
    focusAfterRemoval.current = null;
    const items = [...(menuRef.current?.querySelectorAll<HTMLElement>(itemSelector) ?? [])];
    items[Math.min(index, items.length - 1)]?.focus();
  }, [roots, open]);

  useEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>(itemSelector)?.focus();
    const outside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!buttonRef.current?.contains(target) && !menuRef.current?.contains(target)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [open]);

  const close = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };

  const onButtonKey = (event: KeyboardEvent) => {
    if (!open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      setOpen(true);
    }
  };

  const onMenuKey = (event: KeyboardEvent) => {
    const items = [...(menuRef.current?.querySelectorAll<HTMLElement>(itemSelector) ?? [])];
    if (items.length === 0 && event.key !== 'Escape') return;
    const index = items.indexOf(document.activeElement as HTMLElement);
    const focus = (next: number) => items[(next + items.length) % items.length]?.focus();
    if (event.key === 'ArrowDown') focus(index + 1);
    else if (event.key === 'ArrowUp') focus(index < 0 ? items.length - 1 : index - 1);
    else if (event.key === 'Home') focus(0);
    else if (event.key === 'End') focus(items.length - 1);
    else if (event.key === 'Escape') {
      event.stopPropagation();
      close();
    } else return;
    event.preventDefault();
  };

  return (
    <div className="pref-menu-anchor">
      <button ref={buttonRef} type="button" className="pref-button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((shown) => !shown)} onKeyDown={onButtonKey}>
        {t('pBrowse')} ▾
      </button>
      {open && (
        <div ref={menuRef} className="pref-menu" role="menu" aria-label={t('pLibPath')} onKeyDown={onMenuKey}>
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setOpen(false);
              onAdd();
            }}
          >
            {t('pAddPath')}
          </button>
          <div className="pref-menu-separator" role="separator" />
          <div className="pref-menu-heading">{t('pRemoveRoots')}</div>
          {roots.length === 0 ? (
            <div className="pref-menu-empty">{t('pNoRoots')}</div>
          ) : (
            roots.map((root, index) => (
              <button
                key={root}
                type="button"
                role="menuitem"
                className="mono"
                title={root}
                onClick={() => {
                  // The add item comes first, so the root's item index is one more than its own.
                  focusAfterRemoval.current = index + 1;
                  onRemove(root);
                }}
              >
                <span className="pref-menu-path">{root}</span>
                <BinIcon />
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
