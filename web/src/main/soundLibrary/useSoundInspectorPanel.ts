// The sound library's inspector: shown or hidden (the workbench's toggle, recorded in the history),
// its width, and its tab (Metadata, UCS or Images, also recorded).
import { useEffect, useRef, useState } from 'react';
import { recordNavigation, registerNavigationScope } from '../../design-shell/navigation';
import { listenPageEvent, pageEvents } from '../../desktopShell';
import { isInspectorTab, type InspectorTab } from './MetadataInspector';
import { useInspectorVisibility, useInspectorWidth, useWindowFitsInspector } from './useInspector';

const inspectorId = 'soundLibrary';

export function useSoundInspectorPanel(active: boolean) {
  const [inspectorVisible, setInspectorVisible] = useInspectorVisibility(false, inspectorId);
  const { width: inspectorWidth, startInspectorResize } = useInspectorWidth(340, inspectorId);
  const windowFitsInspector = useWindowFitsInspector();
  const showInspector = inspectorVisible && windowFitsInspector;
  const inspectorVisibleRef = useRef(inspectorVisible);
  inspectorVisibleRef.current = inspectorVisible;
  // The workbench's toggle reaches the inspector of the module on screen; the history reaches it
  // whichever module is shown, so a step back over it is never dropped.
  useEffect(() => {
    if (!active) return undefined;
    return listenPageEvent(pageEvents.toggleInspector, () => {
      const next = !inspectorVisibleRef.current;
      recordNavigation({ label: next ? 'Open inspector' : 'Close inspector', changes: [{ scope: `inspector:${inspectorId}`, from: { visible: !next }, to: { visible: next } }] });
      setInspectorVisible(next);
    });
  }, [active, setInspectorVisible]);
  useEffect(
    () =>
      registerNavigationScope(`inspector:${inspectorId}`, {
        capture: () => ({ visible: inspectorVisibleRef.current }),
        apply: (value) => {
          if (typeof value === 'object' && value !== null && typeof (value as { visible?: unknown }).visible === 'boolean') setInspectorVisible((value as { visible: boolean }).visible);
        },
      }),
    [setInspectorVisible],
  );

  const [inspectorTab, setInspectorTab] = useState<InspectorTab>('meta');
  const inspectorTabRef = useRef(inspectorTab);
  inspectorTabRef.current = inspectorTab;
  useEffect(
    () =>
      registerNavigationScope('sounds.inspector-tab', {
        capture: () => ({ tab: inspectorTabRef.current }),
        apply: (value) => {
          const next = (value as { tab?: unknown } | null)?.tab;
          if (isInspectorTab(next)) setInspectorTab(next);
        },
        canApply: (value) => isInspectorTab((value as { tab?: unknown } | null)?.tab),
      }),
    [],
  );
  const changeInspectorTab = (next: InspectorTab) => {
    if (next === inspectorTab) return;
    recordNavigation({ label: `Open ${next} inspector`, changes: [{ scope: 'sounds.inspector-tab', from: { tab: inspectorTab }, to: { tab: next } }] });
    setInspectorTab(next);
  };
  return { showInspector, inspectorWidth, startInspectorResize, inspectorTab, changeInspectorTab };
}
