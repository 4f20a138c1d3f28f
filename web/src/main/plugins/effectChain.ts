// The effect chain's list rules: at most 128 entries, the same build may repeat.

export const chainLimit = 128;
export const recentLimit = 100;

export type ChainChange = { chain: string[] } | { refused: 'full' };

export function insertIntoChain(chain: readonly string[], id: string, position = chain.length): ChainChange {
  if (chain.length >= chainLimit) return { refused: 'full' };
  const at = Math.max(0, Math.min(position, chain.length));
  return { chain: [...chain.slice(0, at), id, ...chain.slice(at)] };
}

/** Moves the entry at `from` (which must still hold `id`) to the drop position `to`. */
export function moveInChain(chain: readonly string[], from: number, to: number, id: string): string[] {
  if (to < 0 || to > chain.length || chain[from] !== id) return [...chain];
  const without = [...chain.slice(0, from), ...chain.slice(from + 1)];
  const at = from < to ? to - 1 : to;
  return [...without.slice(0, at), id, ...without.slice(at)];
}

export const removeFromChain = (chain: readonly string[], index: number): string[] => chain.filter((_, each) => each !== index);

/** Inserted builds go to the front of the recent list, without repeats, at most 100. */
export function withRecent(recent: readonly string[], inserted: readonly string[]): string[] {
  const front = [...new Set(inserted)];
  return [...front, ...recent.filter((id) => !front.includes(id))].slice(0, recentLimit);
}

/** The drop position for a pointer: the first entry whose centre lies right of it, else the end. */
export function dropIndex(centres: readonly number[], pointerX: number): number {
  const index = centres.findIndex((centre) => centre > pointerX);
  return index === -1 ? centres.length : index;
}
