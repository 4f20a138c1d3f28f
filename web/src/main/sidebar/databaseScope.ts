// The sound-database scope as the sidebar's check boxes change it. null means all databases; a
// list means exactly those, an empty list none.

/** The ids a change starts from: the selection, or every database when all are in scope. */
export const currentScopeIds = (selected: readonly number[] | null, allIds: readonly number[]): number[] => [...(selected ?? allIds)];

export function toggleScopeId(current: readonly number[], id: number): number[] {
  return current.includes(id) ? current.filter((held) => held !== id) : [...current, id];
}

export const includeScopeId = (current: readonly number[], id: number): number[] => (current.includes(id) ? [...current] : [...current, id]);

/**
 * The scope after the database list (re)loaded: null becomes the list of every database, and a
 * list loses the ids that no longer exist; the same list comes back when nothing was dropped.
 * While there is no database at all, "all" stays "all", so that the first database made later
 * is in scope rather than hidden behind an empty selection.
 */
export function reconcileScope(selected: number[] | null, allIds: readonly number[]): number[] | null {
  if (selected === null) return allIds.length === 0 ? null : [...allIds];
  const kept = selected.filter((id) => allIds.includes(id));
  return kept.length === selected.length ? selected : kept;
}
