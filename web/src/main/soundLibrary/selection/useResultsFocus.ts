// The results-focus flag: set by a click on a result row, cleared by any press elsewhere except
// inside the row menu.
import { useCallback, useEffect, useRef } from 'react';

export const resultRowSelector = 'tbody.sound-table-body tr.sound-asset-drag-source';
export const rowMenuSelector = '.sound-row-menu-layer';

export function useResultsFocus(): { focusedRef: { readonly current: boolean }; focusResults: () => void } {
  const focusedRef = useRef(false);
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (!target?.closest(`${resultRowSelector}, ${rowMenuSelector}`)) focusedRef.current = false;
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, []);
  const focusResults = useCallback(() => {
    focusedRef.current = true;
  }, []);
  return { focusedRef, focusResults };
}
