// One Back / Forward for the whole page: parts of the UI register named scopes that can report and
// restore their value, record entries of changes, and the page root walks the recorded history.
import { emitPageEvent, pageEvents, type Received } from '../desktopShell/pageEvents';

export type NavigationValue = unknown;

export interface NavigationScopeHandler {
  capture?: () => NavigationValue;
  apply: (value: NavigationValue) => void;
  /** False when the value can no longer be shown (for instance a closed tab). */
  canApply?: (value: NavigationValue) => boolean;
}

export interface NavigationChange {
  scope: string;
  from: NavigationValue;
  to: NavigationValue;
}

export interface NavigationEntry {
  label: string;
  changes: NavigationChange[];
}

export interface NavigationHistory {
  back: NavigationEntry[];
  forward: NavigationEntry[];
}

export type NavigationDirection = 'back' | 'forward';

export interface NavigationTarget {
  scope: string;
  to: NavigationValue;
}

export const navigationHistoryLimit = 100;

const registry = new Map<string, NavigationScopeHandler>();
let applying = false;
let openBatch: { label: string; changes: NavigationChange[] } | null = null;

const sameValue = (a: NavigationValue, b: NavigationValue) => JSON.stringify(a) === JSON.stringify(b);

/** Merges incoming changes: a repeated scope keeps its first `from`; no-op changes are dropped. */
export function mergeNavigationChanges(existing: NavigationChange[], incoming: NavigationChange[]): NavigationChange[] {
  const merged = [...existing];
  for (const change of incoming) {
    const index = merged.findIndex((held) => held.scope === change.scope);
    const held = index >= 0 ? merged[index] : undefined;
    if (held) merged[index] = { scope: change.scope, from: held.from, to: change.to };
    else merged.push(change);
  }
  return merged.filter((change) => !sameValue(change.from, change.to));
}

export function registerNavigationScope(scope: string, handler: NavigationScopeHandler): () => void {
  registry.set(scope, handler);
  return () => {
    if (registry.get(scope) === handler) registry.delete(scope);
  };
}

function dispatchEntry(entry: NavigationEntry): void {
  const changes = mergeNavigationChanges([], entry.changes);
  if (changes.length === 0) return;
  emitPageEvent(pageEvents.globalNavigation, { label: entry.label, changes });
}

export function recordNavigation(entry: NavigationEntry): void {
  if (applying) return;
  if (openBatch) {
    openBatch.changes = mergeNavigationChanges(openBatch.changes, entry.changes);
    return;
  }
  dispatchEntry(entry);
}

/** Every change recorded while `run` runs (synchronously) becomes one entry with this label. */
export function batchNavigation<T>(label: string, run: () => T): T {
  if (openBatch) return run();
  const batch = { label, changes: [] as NavigationChange[] };
  openBatch = batch;
  try {
    const result = run();
    openBatch = null;
    if (batch.changes.length > 0) dispatchEntry(batch);
    return result;
  } finally {
    openBatch = null;
  }
}

function withApplying(run: () => void): boolean {
  applying = true;
  try {
    run();
    return true;
  } catch {
    return false;
  } finally {
    applying = false;
  }
}

/** Changes several scopes as one user step; false when nothing was (fully) applied or changed. */
export function navigateTo(label: string, targets: NavigationTarget[]): boolean {
  const proposed: NavigationChange[] = [];
  for (const target of targets) {
    const handler = registry.get(target.scope);
    if (!handler?.capture || (handler.canApply && !handler.canApply(target.to))) return false;
    proposed.push({ scope: target.scope, from: handler.capture(), to: target.to });
  }
  const changes = mergeNavigationChanges([], proposed);
  if (changes.length === 0) return false;
  const applied = withApplying(() => {
    for (const change of changes) registry.get(change.scope)?.apply(change.to);
  });
  if (!applied) return false;
  recordNavigation({ label, changes });
  return true;
}

/** Puts an entry's recorded values back: `from` in reverse order for back, `to` in order for forward. */
export function applyNavigationEntry(entry: NavigationEntry, direction: NavigationDirection): boolean {
  const steps = direction === 'back' ? [...entry.changes].reverse().map((c) => ({ scope: c.scope, value: c.from })) : entry.changes.map((c) => ({ scope: c.scope, value: c.to }));
  for (const { scope, value } of steps) {
    const handler = registry.get(scope);
    if (!handler || (handler.canApply && !handler.canApply(value))) return false;
  }
  return withApplying(() => {
    for (const { scope, value } of steps) registry.get(scope)?.apply(value);
  });
}

export const emptyNavigationHistory = (): NavigationHistory => ({ back: [], forward: [] });

export function pushNavigationEntry(history: NavigationHistory, entry: NavigationEntry): NavigationHistory {
  return { back: [...history.back, entry].slice(-navigationHistoryLimit), forward: [] };
}

export function stepNavigationHistory(
  history: NavigationHistory,
  direction: NavigationDirection,
): { history: NavigationHistory; entry: NavigationEntry | null } {
  if (direction === 'back') {
    const entry = history.back.at(-1);
    if (!entry) return { history, entry: null };
    return { entry, history: { back: history.back.slice(0, -1), forward: [entry, ...history.forward].slice(0, navigationHistoryLimit) } };
  }
  const entry = history.forward[0];
  if (!entry) return { history, entry: null };
  return { entry, history: { back: [...history.back, entry].slice(-navigationHistoryLimit), forward: history.forward.slice(1) } };
}

export function dropNavigationEntry(history: NavigationHistory, direction: NavigationDirection): NavigationHistory {
  return direction === 'back' ? { back: history.back.slice(0, -1), forward: history.forward } : { back: history.back, forward: history.forward.slice(1) };
}

/** Walks one usable step; unusable entries met on the way are dropped for good. */
export function walkNavigationHistory(history: NavigationHistory, direction: NavigationDirection): NavigationHistory {
  let current = history;
  while (current[direction].length > 0) {
    const step = stepNavigationHistory(current, direction);
    if (step.entry && applyNavigationEntry(step.entry, direction)) return step.history;
    current = dropNavigationEntry(current, direction);
  }
  return current;
}

/** The entry a global navigation event carries, when it is one worth keeping. */
export function navigationEntryFromPayload({ label, changes }: Received<NavigationEntry>): NavigationEntry | null {
  if (typeof label !== 'string' || !Array.isArray(changes) || changes.length === 0) return null;
  return { label, changes };
}
