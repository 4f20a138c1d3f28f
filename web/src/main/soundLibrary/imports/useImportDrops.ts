// Files and folders dropped on the main window from the system, while the sound library is shown,
// are offered for import (the page's own drag-out coming back is not).
import { useEffect, useRef } from 'react';
import { isDesktopHost, onCurrentWindowDragDrop } from '../../../desktopShell';
import { isReturningNativeDrag } from '../../../design-shell/transfer/nativeDragOut';

export const soundLibraryIsActive = (): boolean => document.querySelector('.ds-module-cache')?.getAttribute('data-active-module') === 'sound_library';

export function useImportDrops(onDrop: (paths: string[]) => void): void {
  const latest = useRef(onDrop);
  latest.current = onDrop;
  useEffect(() => {
    if (!isDesktopHost()) return;
    let stopped = false;
    let stop: (() => void) | null = null;
    onCurrentWindowDragDrop((event) => {
      if (event.type !== 'drop' || !soundLibraryIsActive() || isReturningNativeDrag(event.paths)) return;
      latest.current(event.paths);
    }).then(
      (unsubscribe) => {
        if (stopped) unsubscribe();
        else stop = unsubscribe;
      },
      () => {},
    );
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);
}
