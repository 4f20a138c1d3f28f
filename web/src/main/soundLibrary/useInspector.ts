// The inspector's visibility and width, each stored with the other's current stored value.
import { useCallback, useEffect, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { followPointer, holdBodyCursor } from '../pointerDrag';
import { clampInspectorWidth, inspectorHiddenAtWindowWidth, readInspectorState, writeInspectorState } from './inspectorState';

const defaultInspectorWidth = 340;

export function useInspectorVisibility(defaultVisible: boolean, inspectorId: string) {
  const [visible, setVisibleState] = useState(() => readInspectorState(inspectorId, { visible: defaultVisible, width: defaultInspectorWidth }).visible);
  const setVisible = useCallback(
    (next: boolean) => {
      setVisibleState(next);
      const stored = readInspectorState(inspectorId, { visible: defaultVisible, width: defaultInspectorWidth });
      writeInspectorState(inspectorId, { ...stored, visible: next });
    },
    [defaultVisible, inspectorId],
  );
  return [visible, setVisible] as const;
}

export function useInspectorWidth(defaultWidth: number, inspectorId: string) {
  const [width, setWidthState] = useState(() => readInspectorState(inspectorId, { visible: false, width: defaultWidth }).width);
  const setWidth = useCallback(
    (next: number) => {
      const clamped = clampInspectorWidth(next);
      setWidthState(clamped);
      const stored = readInspectorState(inspectorId, { visible: false, width: defaultWidth });
      writeInspectorState(inspectorId, { visible: stored.visible, width: clamped });
    },
    [defaultWidth, inspectorId],
  );
  /** Dragging the handle left of the inspector: moving left widens it. */
  const startInspectorResize = useCallback(
    (event: ReactPointerEvent) => {
      if (event.button !== 0) return;
      event.preventDefault();
      const startX = event.clientX;
      const startWidth = width;
      followPointer((moveEvent) => setWidth(startWidth - (moveEvent.clientX - startX)), holdBodyCursor('col-resize'));
    },
    [setWidth, width],
  );
  return { width, setWidth, startInspectorResize };
}

/** True while the window is wide enough to show an inspector beside the table. */
export function useWindowFitsInspector(): boolean {
  const fits = () => window.innerWidth > inspectorHiddenAtWindowWidth;
  const [value, setValue] = useState(fits);
  useEffect(() => {
    const update = () => setValue(fits());
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return value;
}
