// A drag payload that arrived as an event's detail, checked like one read from a data transfer.
import { readDragPayload, sidebarEntryMediaType, soundAssetsMediaType, type AssetDragPayload } from '../../design-shell/sound/dragPayloads';

export function receivedDragPayload(value: unknown): AssetDragPayload | null {
  if (value === null || typeof value !== 'object') return null;
  const kind = (value as { kind?: unknown }).kind;
  const mediaType = kind === 'sound-assets' ? soundAssetsMediaType : kind === 'sidebar-entry' ? sidebarEntryMediaType : null;
  if (mediaType === null) return null;
  try {
    return readDragPayload(mediaType, JSON.stringify(value));
  } catch {
    return null;
  }
}
