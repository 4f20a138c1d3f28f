// The stored column layout of the sound result table: reading it (with the one-time migrations of
// older stored forms), the widths auto-resize gives, reordering, and the column menu's placement.
import { readLocalStorage, writeLocalStorage } from '../../desktopShell';
import { soundSortValue } from './soundCellContent';
import { defaultVisibleSoundColumns, isSoundColumnId, soundColumnIds, soundColumns, soundColumnsById } from './soundColumns';
import type { SoundRow } from './soundRow';

export const soundLayoutStorageKey = 'quillarby.designShell.soundLayout.v2';
export const legacySoundColumnsStorageKey = 'quillarby.designShell.soundColumns';
export const soundThumbnailColumnFlagKey = 'quillarby.designShell.soundThumbnailColumn.v1';
export const soundUcsColumnFlagKey = 'quillarby.designShell.soundUcsColumn.v1';

export type SoundTableFontSize = 'small' | 'medium' | 'large';

export interface SoundLayout {
  autoResize: boolean;
  fontSize: SoundTableFontSize;
  order: string[];
  visible: string[];
  widths: Record<string, number>;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const knownIds = (ids: readonly unknown[]): string[] => ids.filter(isSoundColumnId);
const isValidWidth = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

function parseJson(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** Replaces a shown Audio Tags column by UCS, taking its width; order keeps UCS where Tags was. */
function migrateTagsToUcs(stored: { order: unknown[]; visible: unknown[]; widths: Record<string, unknown> }) {
  if (!stored.visible.includes('tags') || stored.visible.includes('ucsCatid')) return null;
  const visible = stored.visible.map((id) => (id === 'tags' ? 'ucsCatid' : id));
  const order = stored.order.includes('ucsCatid')
    ? stored.order.map((id) => (id === 'tags' ? 'ucsCatid' : id === 'ucsCatid' ? 'tags' : id))
    : stored.order.map((id) => (id === 'tags' ? 'ucsCatid' : id));
  const tagsWidth = stored.widths.tags;
  const widths = { ...stored.widths, ucsCatid: isValidWidth(tagsWidth) ? tagsWidth : 220 };
  return { order, visible, widths };
}

/** The stored layout reduced to known columns, or null when missing or malformed. */
export function readSoundLayout(): SoundLayout | null {
  const parsed = parseJson(readLocalStorage(soundLayoutStorageKey));
  if (!isRecord(parsed) || !Array.isArray(parsed.visible) || !Array.isArray(parsed.order) || !isRecord(parsed.widths)) return null;
  let stored = { order: parsed.order as unknown[], visible: parsed.visible as unknown[], widths: parsed.widths };
  if (readLocalStorage(soundUcsColumnFlagKey) === null) {
    const migrated = migrateTagsToUcs(stored);
    if (migrated) {
      stored = migrated;
      writeLocalStorage(soundLayoutStorageKey, JSON.stringify({ ...parsed, ...migrated }));
    }
    writeLocalStorage(soundUcsColumnFlagKey, 'true');
  }
  const widths: Record<string, number> = {};
  for (const [id, width] of Object.entries(stored.widths)) if (isSoundColumnId(id) && isValidWidth(width)) widths[id] = width;
  return {
    autoResize: typeof parsed.autoResize === 'boolean' ? parsed.autoResize : true,
    fontSize: parsed.fontSize === 'small' || parsed.fontSize === 'large' ? parsed.fontSize : 'medium',
    order: knownIds(stored.order),
    visible: knownIds(stored.visible),
    widths,
  };
}

function readLegacyVisibleColumns(): string[] {
  const parsed = parseJson(readLocalStorage(legacySoundColumnsStorageKey));
  if (!Array.isArray(parsed)) return [];
  let visible = knownIds(parsed);
  if (visible.length === 0) return [];
  if (readLocalStorage(soundUcsColumnFlagKey) === null) {
    if (visible.includes('tags') && !visible.includes('ucsCatid')) visible = visible.map((id) => (id === 'tags' ? 'ucsCatid' : id));
    writeLocalStorage(soundUcsColumnFlagKey, 'true');
  }
  if (readLocalStorage(soundThumbnailColumnFlagKey) === null) {
    if (!visible.includes('thumbnail')) visible = [...visible, 'thumbnail'];
    writeLocalStorage(soundThumbnailColumnFlagKey, 'true');
  }
  return visible;
}

/** The stored order first, then the remaining ids in model order. */
export function completeSoundColumnOrder(order: readonly string[]): string[] {
  const unique = [...new Set(order.filter(isSoundColumnId))];
  return [...unique, ...soundColumnIds.filter((id) => !unique.includes(id))];
}

export const modelSoundColumnWidths = (): Record<string, number> => Object.fromEntries(soundColumns.map((column) => [column.id, column.width]));

/** The layout the table starts with: stored, else the older list, else the defaults. */
export function initialSoundLayout(): SoundLayout {
  const stored = readSoundLayout();
  let visible = stored?.visible ?? [];
  if (visible.length === 0) visible = readLegacyVisibleColumns();
  if (visible.length === 0) {
    writeLocalStorage(soundUcsColumnFlagKey, 'true');
    writeLocalStorage(soundThumbnailColumnFlagKey, 'true');
    visible = [...defaultVisibleSoundColumns];
  }
  return {
    autoResize: stored?.autoResize ?? true,
    fontSize: stored?.fontSize ?? 'medium',
    order: completeSoundColumnOrder(stored?.order ?? []),
    visible,
    widths: { ...modelSoundColumnWidths(), ...(stored?.widths ?? {}) },
  };
}

export const writeSoundLayout = (layout: SoundLayout): void => writeLocalStorage(soundLayoutStorageKey, JSON.stringify(layout));

/** The visible columns in order; `score` is always among them. */
export const activeSoundColumnIds = (order: readonly string[], visible: readonly string[]): string[] =>
  order.filter((id) => id === 'score' || visible.includes(id));

const wideColumns = new Set(['name', 'path', 'description', 'smartDesc', 'tags', 'ucsCatid']);
const autoResizeSampleRows = 60;

/** Widths that fit the first 60 rows: 7.2 px a character plus 32, clamped by column kind. */
export function autoResizeSoundColumnWidths(rows: readonly SoundRow[], columnIds: readonly string[]): Record<string, number> {
  const sample = rows.slice(0, autoResizeSampleRows);
  const widths: Record<string, number> = {};
  for (const id of columnIds) {
    if (id === 'thumbnail') {
      widths[id] = 58;
      continue;
    }
    let longest = [...(soundColumnsById.get(id)?.label ?? id)].length;
    for (const row of sample) longest = Math.max(longest, [...soundSortValue(row, id)].length);
    const width = Math.ceil(longest * 7.2 + 32);
    widths[id] = Math.min(wideColumns.has(id) ? 380 : 240, Math.max(52, width));
  }
  return widths;
}

/** Moves `dragged` to the target's place, or one after it. */
export function moveColumnId(order: readonly string[], dragged: string, target: string, after: boolean): string[] {
  if (dragged === target || !order.includes(dragged) || !order.includes(target)) return [...order];
  const rest = order.filter((id) => id !== dragged);
  const index = rest.indexOf(target) + (after ? 1 : 0);
  return [...rest.slice(0, index), dragged, ...rest.slice(index)];
}

/** Shows or hides a column; the last visible column cannot be hidden. */
export function toggleSoundColumnVisibility(visible: readonly string[], id: string): string[] {
  if (visible.includes(id)) return visible.length > 1 ? visible.filter((shown) => shown !== id) : [...visible];
  return [...visible, id];
}

export const minimumResizedColumnWidth = 48;

/**
 * The column menu's corner for a right click at (x, y). The menu is kept at most at the window's
 * width − 250 and height − 560 and at least 12 px from the left and top; on a window too small for
 * both, the upper bound is applied first and the minimum wins, so the menu never leaves the top left.
 */
export function placeColumnMenu(x: number, y: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  return { x: Math.max(12, Math.min(x, windowWidth - 250)), y: Math.max(12, Math.min(y, windowHeight - 560)) };
}
