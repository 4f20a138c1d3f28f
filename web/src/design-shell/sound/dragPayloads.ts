// What a drag carries inside the page: sounds from the library, or an entry of the sidebar. The
// same payloads travel as JSON text in a data transfer under their own media types.

export interface DraggedSound {
  id: number;
  name: string;
  path?: string;
}

export interface SoundAssetDragPayload {
  kind: 'sound-assets';
  assets: DraggedSound[];
}

export type SidebarEntryType = 'chat' | 'playlist' | 'folder';

export interface SidebarEntryDragPayload {
  kind: 'sidebar-entry';
  entryType: SidebarEntryType;
  id: number;
  label: string;
}

export type AssetDragPayload = SoundAssetDragPayload | SidebarEntryDragPayload;

export const soundAssetsMediaType = 'application/x-quillarby-sound-assets';
export const sidebarEntryMediaType = 'application/x-quillarby-sidebar-entry';
export type DragMediaType = typeof soundAssetsMediaType | typeof sidebarEntryMediaType;

const sidebarEntryTypes: readonly SidebarEntryType[] = ['chat', 'playlist', 'folder'];

const isPositiveInteger = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value > 0;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

function readSoundPayload(value: Record<string, unknown>): SoundAssetDragPayload | null {
  if (value.kind !== 'sound-assets' || !Array.isArray(value.assets)) return null;
  const assets: DraggedSound[] = [];
  for (const entry of value.assets as unknown[]) {
    if (!isRecord(entry) || !isPositiveInteger(entry.id)) continue;
    const sound: DraggedSound = { id: entry.id, name: typeof entry.name === 'string' ? entry.name : `Audio #${entry.id}` };
    if (typeof entry.path === 'string') sound.path = entry.path;
    assets.push(sound);
  }
  return assets.length > 0 ? { kind: 'sound-assets', assets } : null;
}

function readSidebarPayload(value: Record<string, unknown>): SidebarEntryDragPayload | null {
  const entryType = sidebarEntryTypes.find((type) => type === value.entryType);
  if (value.kind !== 'sidebar-entry' || entryType === undefined || !isPositiveInteger(value.id)) return null;
  const label = typeof value.label === 'string' ? value.label : `${entryType} #${value.id}`;
  return { kind: 'sidebar-entry', entryType, id: value.id, label };
}

/** Parses a payload carried under one of the two media types; anything ill-formed gives null. */
export function readDragPayload(mediaType: DragMediaType, text: string): AssetDragPayload | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  return mediaType === soundAssetsMediaType ? readSoundPayload(value) : readSidebarPayload(value);
}

/** The first payload found in the transfer: sounds first, then a sidebar entry. */
export function readSidebarDragData(transfer: Pick<DataTransfer, 'getData'> | null): AssetDragPayload | null {
  if (!transfer) return null;
  for (const mediaType of [soundAssetsMediaType, sidebarEntryMediaType] as const) {
    let text = '';
    try {
      text = transfer.getData(mediaType);
    } catch {
      text = '';
    }
    if (!text) continue;
    const payload = readDragPayload(mediaType, text);
    if (payload) return payload;
  }
  return null;
}
