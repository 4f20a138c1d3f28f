// Where a press on a sidebar row starts the page's pointer drag of that entry. The shared
// pointer drag (the one the sound rows use, which sends the asset drag events) plugs in here;
// without it a press starts no drag.
import type { AssetDragPayload } from '../../design-shell/sound/dragPayloads';

export type AssetPointerDragStarter = (event: PointerEvent, payload: AssetDragPayload) => boolean;

let starter: AssetPointerDragStarter | null = null;

/** Installs the pointer drag; returns the function that removes it again. */
export function setAssetPointerDragStarter(next: AssetPointerDragStarter): () => void {
  starter = next;
  return () => {
    if (starter === next) starter = null;
  };
}

/** True when a drag was armed. */
export const startEntryPointerDrag = (event: PointerEvent, payload: AssetDragPayload): boolean => (starter ? starter(event, payload) : false);
