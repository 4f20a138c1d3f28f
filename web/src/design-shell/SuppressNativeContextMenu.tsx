import { useEffect } from 'react';

/** While mounted, the web view's own context menu never shows; menus of the page still open. */
export function SuppressNativeContextMenu() {
  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (!event.defaultPrevented) event.preventDefault();
    };
    document.addEventListener('contextmenu', onContextMenu);
    return () => document.removeEventListener('contextmenu', onContextMenu);
  }, []);
  return null;
}
