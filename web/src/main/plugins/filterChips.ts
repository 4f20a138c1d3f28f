// Filter chips: the folder chip and one chip per filter entry, their order and the single-
// selection groups in which exactly one chip is on.
import type { FacetKey } from './pluginCategories';
import type { PluginFilterEntry, PluginFolderSelection } from './pluginStorage';

export const folderChipId = 'folder';
export const entryChipId = (key: FacetKey | string, value: string): string => JSON.stringify([key, value]);

export interface ChipState {
  entries: PluginFilterEntry[];
  folder: PluginFolderSelection | null;
  order: string[];
  groups: string[][];
}

export function chipIds(state: Pick<ChipState, 'entries' | 'folder'>): string[] {
  return [...(state.folder ? [folderChipId] : []), ...state.entries.map((entry) => entryChipId(entry.key, entry.value))];
}

/** Chip ids in the stored order; ids not in it keep their relative order after the others. */
export function orderedChipIds(state: ChipState): string[] {
  const ids = chipIds(state);
  const position = new Map(state.order.map((id, index) => [id, index]));
  const known = ids.filter((id) => position.has(id)).sort((a, b) => (position.get(a) ?? 0) - (position.get(b) ?? 0));
  return [...known, ...ids.filter((id) => !position.has(id))];
}

export function isChipOn(state: Pick<ChipState, 'entries' | 'folder'>, id: string): boolean {
  if (id === folderChipId) return state.folder?.enabled ?? false;
  return state.entries.some((entry) => entryChipId(entry.key, entry.value) === id && entry.enabled);
}

function setChipOn(state: ChipState, id: string, on: boolean): ChipState {
  if (id === folderChipId) return state.folder ? { ...state, folder: { ...state.folder, enabled: on } } : state;
  return { ...state, entries: state.entries.map((entry) => (entryChipId(entry.key, entry.value) === id ? { ...entry, enabled: on } : entry)) };
}

/** Groups lose chips that no longer exist, groups of one dissolve, and each group has exactly one chip on. */
export function normaliseChips(state: ChipState): ChipState {
  const ids = new Set(chipIds(state));
  const groups = state.groups.map((group) => group.filter((id) => ids.has(id))).filter((group) => group.length >= 2);
  let next: ChipState = { ...state, groups };
  for (const group of groups) {
    const on = group.find((id) => isChipOn(next, id)) ?? (group[0] as string);
    for (const id of group) next = setChipOn(next, id, id === on);
  }
  return next;
}

export const groupOf = (state: Pick<ChipState, 'groups'>, id: string): string[] | undefined => state.groups.find((group) => group.includes(id));

export function toggleChip(state: ChipState, id: string): ChipState {
  const group = groupOf(state, id);
  if (group) {
    let next = state;
    for (const member of group) next = setChipOn(next, member, member === id);
    return next;
  }
  return setChipOn(state, id, !isChipOn(state, id));
}

/** Clicking a facet value: a new entry is added switched on, else its chip toggles. */
export function chooseFacetValue(state: ChipState, key: FacetKey, value: string): ChipState {
  const id = entryChipId(key, value);
  if (!state.entries.some((entry) => entryChipId(entry.key, entry.value) === id)) {
    return normaliseChips({ ...state, entries: [...state.entries, { key, value, enabled: true }] });
  }
  return normaliseChips(toggleChip(state, id));
}

export function removeChip(state: ChipState, id: string): ChipState {
  let next = state;
  const group = groupOf(state, id);
  if (group && isChipOn(state, id)) {
    const other = group.find((member) => member !== id);
    if (other) next = setChipOn(next, other, true);
  }
  next = id === folderChipId ? { ...next, folder: null } : { ...next, entries: next.entries.filter((entry) => entryChipId(entry.key, entry.value) !== id) };
  return normaliseChips(next);
}

export function joinChips(state: ChipState, moving: string, target: string): ChipState {
  const ids = chipIds(state);
  if (moving === target || !ids.includes(moving) || !ids.includes(target) || groupOf(state, moving)) return state;
  const targetGroup = groupOf(state, target);
  const keepOn = targetGroup ? (targetGroup.find((id) => isChipOn(state, id)) ?? target) : isChipOn(state, target) ? target : isChipOn(state, moving) ? moving : target;
  const groups = targetGroup ? state.groups.map((group) => (group === targetGroup ? [...group, moving] : group)) : [...state.groups, [target, moving]];
  let next: ChipState = { ...state, groups };
  const members = groupOf(next, target) ?? [];
  for (const id of members) next = setChipOn(next, id, id === keepOn);
  return normaliseChips(next);
}

export function ungroupChips(state: ChipState, anyMember: string): ChipState {
  return { ...state, groups: state.groups.filter((group) => !group.includes(anyMember)) };
}

export const clearedChips = (state: ChipState): ChipState => ({ ...state, entries: [], folder: null, groups: [] });

export type ChipDropMode = 'before' | 'after' | 'group';

/**
 * Releases a dragged chip over a target. The whole group moves when a grouped chip leaves its
 * group; a block dropped beside another group's chip goes before or after that group, so groups
 * stay together; in "group" mode the dragged chip joins the target's group on the pointer's side.
 */
export function dropChip(state: ChipState, dragged: string, target: string, mode: ChipDropMode, side: 'before' | 'after'): ChipState {
  const order = orderedChipIds(state);
  if (dragged === target || !order.includes(dragged) || !order.includes(target)) return state;
  const draggedGroup = groupOf(state, dragged);
  const targetGroup = groupOf(state, target);
  const block = draggedGroup && !draggedGroup.includes(target) ? order.filter((id) => draggedGroup.includes(id)) : [dragged];
  const rest = order.filter((id) => !block.includes(id));
  let anchor = target;
  let after = mode === 'group' ? side === 'after' : mode === 'after';
  if (mode !== 'group' && targetGroup && targetGroup !== draggedGroup) {
    const members = rest.filter((id) => targetGroup.includes(id));
    anchor = (after ? members.at(-1) : members[0]) ?? target;
  }
  if (block.includes(anchor)) return state;
  const at = rest.indexOf(anchor) + (after ? 1 : 0);
  const moved: ChipState = { ...state, order: [...rest.slice(0, at), ...block, ...rest.slice(at)] };
  return mode === 'group' ? joinChips(moved, dragged, target) : moved;
}
