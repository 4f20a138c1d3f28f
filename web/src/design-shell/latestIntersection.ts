// An intersection observer can hand one callback several entries for the same element: it came
// into view and left again before the callback ran (Chromium does this while a list grows under a
// freshly observed element). What counts is each element's latest entry, never any of them.

/** Each observed element with its latest entry, in the order the elements first appear. */
export function latestEntries(entries: readonly IntersectionObserverEntry[]): Map<Element, IntersectionObserverEntry> {
  const latest = new Map<Element, IntersectionObserverEntry>();
  for (const entry of entries) latest.set(entry.target, entry);
  return latest;
}

/** Whether `target` intersects now, by its latest entry; null when the entries do not name it. */
export function isIntersectingNow(entries: readonly IntersectionObserverEntry[], target: Element): boolean | null {
  for (let index = entries.length - 1; index >= 0; index -= 1) {
    const entry = entries[index];
    if (entry?.target === target) return entry.isIntersecting;
  }
  return null;
}
