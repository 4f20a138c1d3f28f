// The table's twenty columns with their defaults, and the column state the table keeps in memory:
// order, widths and the visible set.
import type { MessageKey } from '../../desktopShell';

export const projectColumnIds = [
  'done',
  'fav',
  'session',
  'folder',
  'type',
  'daw',
  'tracks',
  'length',
  'sr',
  'tempo',
  'preview',
  'modified',
  'status',
  'health',
  'media',
  'missing',
  'external',
  'relative',
  'tags',
  'root',
] as const;
export type ProjectColumnId = (typeof projectColumnIds)[number];

export interface ProjectColumnDef {
  id: ProjectColumnId;
  /** A dictionary key, or the star's own text. */
  label: MessageKey | '★';
  width: number;
  shown: boolean;
}

export const projectColumnDefs: Record<ProjectColumnId, ProjectColumnDef> = {
  done: { id: 'done', label: 'colDone', width: 72, shown: true },
  fav: { id: 'fav', label: '★', width: 44, shown: true },
  session: { id: 'session', label: 'colSession', width: 220, shown: true },
  folder: { id: 'folder', label: 'colFolder', width: 140, shown: true },
  type: { id: 'type', label: 'colType', width: 96, shown: true },
  daw: { id: 'daw', label: 'colDaw', width: 80, shown: false },
  tracks: { id: 'tracks', label: 'colTracks', width: 70, shown: true },
  length: { id: 'length', label: 'colLength', width: 80, shown: true },
  sr: { id: 'sr', label: 'colSr', width: 76, shown: false },
  tempo: { id: 'tempo', label: 'colTempo', width: 70, shown: false },
  preview: { id: 'preview', label: 'colPreview', width: 70, shown: true },
  modified: { id: 'modified', label: 'colModified', width: 150, shown: true },
  status: { id: 'status', label: 'colStatus', width: 96, shown: true },
  health: { id: 'health', label: 'colHealth', width: 120, shown: true },
  media: { id: 'media', label: 'colMedia', width: 70, shown: true },
  missing: { id: 'missing', label: 'colMissing', width: 70, shown: false },
  external: { id: 'external', label: 'colExternal', width: 72, shown: false },
  relative: { id: 'relative', label: 'colRelative', width: 160, shown: false },
  tags: { id: 'tags', label: 'colTags', width: 110, shown: false },
  root: { id: 'root', label: 'colRoot', width: 170, shown: true },
};

export const minProjectColumnWidth = 54;
/** Room beyond the columns' widths that the table always keeps. */
export const projectTableSlack = 56;

export interface ProjectColumnState {
  order: ProjectColumnId[];
  widths: Record<ProjectColumnId, number>;
  visible: ProjectColumnId[];
}

export const defaultVisibleColumns = (): ProjectColumnId[] => projectColumnIds.filter((id) => projectColumnDefs[id].shown);

export function defaultProjectColumnState(): ProjectColumnState {
  const widths = {} as Record<ProjectColumnId, number>;
  for (const id of projectColumnIds) widths[id] = projectColumnDefs[id].width;
  return { order: [...projectColumnIds], widths, visible: defaultVisibleColumns() };
}

export const visibleColumnsInOrder = (state: ProjectColumnState): ProjectColumnId[] => state.order.filter((id) => state.visible.includes(id));

export const resizeColumn = (state: ProjectColumnState, id: ProjectColumnId, width: number): ProjectColumnState => ({
  ...state,
  widths: { ...state.widths, [id]: Math.max(minProjectColumnWidth, Math.round(width)) },
});

/** Moves `id` to stand just before `before`; nothing changes for the same column. */
export function moveColumnBefore(state: ProjectColumnState, id: ProjectColumnId, before: ProjectColumnId): ProjectColumnState {
  if (id === before) return state;
  const order = state.order.filter((column) => column !== id);
  order.splice(order.indexOf(before), 0, id);
  return { ...state, order };
}

/** Shows or hides a column; the last visible one stays. */
export function toggleColumn(state: ProjectColumnState, id: ProjectColumnId): ProjectColumnState {
  if (state.visible.includes(id)) {
    if (state.visible.length <= 1) return state;
    return { ...state, visible: state.visible.filter((column) => column !== id) };
  }
  return { ...state, visible: [...state.visible, id] };
}

/** Restores the default visible set; order and widths stay. */
export const resetColumnVisibility = (state: ProjectColumnState): ProjectColumnState => ({ ...state, visible: defaultVisibleColumns() });

export const gridTemplate = (state: ProjectColumnState): string => visibleColumnsInOrder(state).map((id) => `${state.widths[id]}px`).join(' ');

export const tableMinWidth = (state: ProjectColumnState): number =>
  visibleColumnsInOrder(state).reduce((sum, id) => sum + state.widths[id], 0) + projectTableSlack;

/** The column menu's place: at the pointer, kept 12 px from the left and top, 240 px from the right and 420 px from the bottom. */
export function columnMenuPosition(x: number, y: number, viewportWidth: number, viewportHeight: number): { left: number; top: number } {
  return {
    left: Math.max(12, Math.min(x, viewportWidth - 240)),
    top: Math.max(12, Math.min(y, viewportHeight - 420)),
  };
}
