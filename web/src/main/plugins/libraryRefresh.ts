// When the browser reloads the catalogue, and which builds are new since the last load.

export const reloadAgeMs = 60_000;
export const reloadDelayMs = 250;
export const hardwarePollMs = 15_000;

export type ActivationLoad = 'now' | 'soon' | 'none';

/** On becoming active: load at once before the first success, else reload when 60 s old. */
export function loadOnActivation(lastSuccessAt: number | null, now: number, loading: boolean): ActivationLoad {
  if (loading) return 'none';
  if (lastSuccessAt === null) return 'now';
  return now - lastSuccessAt >= reloadAgeMs ? 'soon' : 'none';
}

/**
 * After a load: builds not in the known list join the new ones (kept only while they exist);
 * without a known list nothing is new. The known list becomes the current ids.
 */
export function updateKnownPlugins(known: readonly string[] | null, currentIds: readonly string[], newIds: readonly string[]): { known: string[]; newIds: string[] } {
  const current = new Set(currentIds);
  const stillThere = newIds.filter((id) => current.has(id));
  if (known === null) return { known: [...currentIds], newIds: stillThere };
  const knownSet = new Set(known);
  const added = currentIds.filter((id) => !knownSet.has(id) && !stillThere.includes(id));
  return { known: [...currentIds], newIds: [...stillThere, ...added] };
}
