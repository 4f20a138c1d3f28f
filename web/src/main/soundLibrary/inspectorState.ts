// The inspector beside a result table: shown or not and its width, stored together per inspector.
import { readLocalStorage, writeLocalStorage } from '../../desktopShell';

export const inspectorMinWidth = 260;
export const inspectorMaxWidth = 560;
/** At this window width or less the inspector and its handle are not shown. */
export const inspectorHiddenAtWindowWidth = 1180;

export interface InspectorState {
  visible: boolean;
  width: number;
}

export const inspectorStorageKey = (inspectorId: string): string => `quillarby.designShell.inspector.${inspectorId}`;

export const clampInspectorWidth = (width: number): number => Math.min(inspectorMaxWidth, Math.max(inspectorMinWidth, Math.round(width)));

export function readInspectorState(inspectorId: string, defaults: InspectorState): InspectorState {
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(readLocalStorage(inspectorStorageKey(inspectorId)) ?? 'null');
  } catch {
    parsed = null;
  }
  const stored = typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, unknown>) : {};
  const width = typeof stored.width === 'number' && Number.isFinite(stored.width) ? stored.width : defaults.width;
  return {
    visible: typeof stored.visible === 'boolean' ? stored.visible : defaults.visible,
    width: clampInspectorWidth(width),
  };
}

export function writeInspectorState(inspectorId: string, state: InspectorState): void {
  writeLocalStorage(inspectorStorageKey(inspectorId), JSON.stringify({ visible: state.visible, width: clampInspectorWidth(state.width) }));
}
