// Random order of results: a permutation drawn once, then applied to whatever the results become.

export function drawShuffle(ids: readonly string[], random: () => number = Math.random): Map<string, number> {
  const order = [...ids];
  for (let i = order.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [order[i], order[j]] = [order[j] as string, order[i] as string];
  }
  return new Map(order.map((id, position) => [id, position]));
}

/** Results by the drawn order; ids not in it follow in their own order. */
export function applyShuffle<T extends { id: string }>(items: readonly T[], order: ReadonlyMap<string, number> | null): T[] {
  if (!order) return [...items];
  const placed = items.filter((item) => order.has(item.id)).sort((a, b) => (order.get(a.id) ?? 0) - (order.get(b.id) ?? 0));
  return [...placed, ...items.filter((item) => !order.has(item.id))];
}
