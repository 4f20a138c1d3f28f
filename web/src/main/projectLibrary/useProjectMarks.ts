// The favourite and done marks the page shows: changed at once on a toggle, sent to the sidecar,
// and put back on failure only when no newer toggle of the same kind and project followed.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ProjectMetadataChange } from './projectLibraryApi';
import type { ProjectEntry } from './projectLibraryTypes';

export type MarkKind = 'favorite' | 'done';

export interface ProjectMarksDeps {
  update: (change: ProjectMetadataChange) => Promise<unknown>;
  toast: (message: string) => void;
}

const failureTexts: Record<MarkKind, string> = {
  favorite: 'Failed to update favorite.',
  done: 'Failed to update project status.',
};

const withMark = (set: ReadonlySet<string>, id: string, on: boolean): Set<string> => {
  const next = new Set(set);
  if (on) next.add(id);
  else next.delete(id);
  return next;
};

/** The entries as shown: favourite and done from the sets, the status following the done set. */
export function applyMarks(entries: readonly ProjectEntry[], favorites: ReadonlySet<string>, done: ReadonlySet<string>): ProjectEntry[] {
  return entries.map((entry) => {
    const isFavorite = favorites.has(entry.id);
    const isDone = done.has(entry.id);
    const status = isDone ? 'Done' : entry.done ? 'Active' : entry.status;
    if (isFavorite === entry.favorite && isDone === entry.done && status === entry.status) return entry;
    return { ...entry, favorite: isFavorite, done: isDone, status };
  });
}

export function useProjectMarks(entries: readonly ProjectEntry[], deps: ProjectMarksDeps) {
  const [favorites, setFavorites] = useState<ReadonlySet<string>>(() => new Set());
  const [done, setDone] = useState<ReadonlySet<string>>(() => new Set());
  const counters = useRef(new Map<string, number>());
  const depsRef = useRef(deps);
  depsRef.current = deps;

  // Both sets follow the records whenever the list answer changes.
  useEffect(() => {
    setFavorites(new Set(entries.filter((entry) => entry.favorite).map((entry) => entry.id)));
    setDone(new Set(entries.filter((entry) => entry.done).map((entry) => entry.id)));
  }, [entries]);

  const toggle = useCallback(
    (kind: MarkKind, entry: ProjectEntry, currentlyOn: boolean) => {
      const setter = kind === 'favorite' ? setFavorites : setDone;
      const on = !currentlyOn;
      const key = `${kind}\n${entry.id}`;
      const token = (counters.current.get(key) ?? 0) + 1;
      counters.current.set(key, token);
      setter((set) => withMark(set, entry.id, on));
      const change: ProjectMetadataChange = kind === 'favorite' ? { path: entry.id, favorite: on } : { path: entry.id, status: on ? 'Done' : 'Active' };
      depsRef.current.update(change).catch((error: unknown) => {
        if (counters.current.get(key) === token) setter((set) => withMark(set, entry.id, currentlyOn));
        const message = error instanceof Error && error.message.trim() ? error.message : failureTexts[kind];
        depsRef.current.toast(message);
      });
    },
    [],
  );

  const toggleFavorite = useCallback((entry: ProjectEntry) => toggle('favorite', entry, favorites.has(entry.id)), [toggle, favorites]);
  const toggleDone = useCallback((entry: ProjectEntry) => toggle('done', entry, done.has(entry.id)), [toggle, done]);
  const marked = useMemo(() => applyMarks(entries, favorites, done), [entries, favorites, done]);
  return { favorites, done, marked, toggleFavorite, toggleDone };
}
