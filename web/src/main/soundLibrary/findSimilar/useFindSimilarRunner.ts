// Runs find-similar searches: one at a time per result tab, each with its own abort handle. A new
// source cancels the current tab's search; a new database scope or unmounting aborts them all.
// Answers and errors of an aborted or replaced search are dropped.
import { useCallback, useEffect, useRef, useState } from 'react';

export type FindSimilarSource = 'app' | 'daw';

export interface FindSimilarRunner {
  source: FindSimilarSource;
  setSource: (source: FindSimilarSource) => void;
  busy: boolean;
  cancel: (tabId: number) => void;
  run: <T>(request: (signal: AbortSignal) => Promise<T>, onSuccess: (answer: T) => void, onError: (error: unknown) => void) => void;
}

export function useFindSimilarRunner(tabId: number, scopeKey: string): FindSimilarRunner {
  const [source, setSourceState] = useState<FindSimilarSource>('app');
  const handles = useRef(new Map<number, AbortController>());
  const [runningTabs, setRunningTabs] = useState<ReadonlySet<number>>(() => new Set());
  const tabRef = useRef(tabId);
  tabRef.current = tabId;

  const sync = useCallback(() => setRunningTabs(new Set(handles.current.keys())), []);
  const cancel = useCallback(
    (tab: number) => {
      const handle = handles.current.get(tab);
      if (!handle) return;
      handle.abort();
      handles.current.delete(tab);
      sync();
    },
    [sync],
  );
  const abortAll = useCallback(() => {
    for (const handle of handles.current.values()) handle.abort();
    handles.current.clear();
    sync();
  }, [sync]);

  const setSource = useCallback(
    (next: FindSimilarSource) => {
      setSourceState((current) => {
        if (current !== next) cancel(tabRef.current);
        return next;
      });
    },
    [cancel],
  );

  const scopeRef = useRef(scopeKey);
  useEffect(() => {
    if (scopeRef.current === scopeKey) return;
    scopeRef.current = scopeKey;
    abortAll();
  }, [scopeKey, abortAll]);
  useEffect(() => () => abortAll(), [abortAll]);

  const run = useCallback(
    <T,>(request: (signal: AbortSignal) => Promise<T>, onSuccess: (answer: T) => void, onError: (error: unknown) => void) => {
      const tab = tabRef.current;
      if (handles.current.has(tab)) return;
      const handle = new AbortController();
      handles.current.set(tab, handle);
      sync();
      const current = () => handles.current.get(tab) === handle && !handle.signal.aborted;
      request(handle.signal)
        .then((answer) => {
          if (current()) onSuccess(answer);
        })
        .catch((error: unknown) => {
          if (current()) onError(error);
        })
        .finally(() => {
          if (handles.current.get(tab) !== handle) return;
          handles.current.delete(tab);
          sync();
        });
    },
    [sync],
  );

  return { source, setSource, busy: runningTabs.has(tabId), cancel, run };
}
