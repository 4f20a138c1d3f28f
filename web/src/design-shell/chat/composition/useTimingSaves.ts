// Saving timing edits one after another. Each edit is drawn against the lead shown when it was
// made; a save moves its start onto the server's lead, and a start before 0 lowers that lead
// (the server moves every clip right by as much).
import { useCallback, useRef, useState } from 'react';
import type { ClipTiming } from '../chatTypes';
import { serverTimingSave } from './clipTiming';
import { compositionText, type CompositionLanguage } from './compositionTexts';
import { toastFailure } from './compositionToast';

export interface PendingTiming {
  timing: ClipTiming;
  /** The lead (ms) the timing was drawn against. */
  leadMs: number;
  token: number;
}

export interface TimingSaveHooks {
  onTimingEdit: (clipId: string, timing: ClipTiming) => Promise<void>;
  lang: CompositionLanguage;
  /** After the last queued save, done or failed. */
  onAllSaved: () => void;
}

export function useTimingSaves(hooks: TimingSaveHooks, initialServerLeadMs: number) {
  const latest = useRef(hooks);
  latest.current = hooks;
  const [pending, setPending] = useState<ReadonlyMap<string, PendingTiming>>(new Map());
  const [count, setCount] = useState(0);
  const countRef = useRef(0);
  const tokens = useRef(0);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const serverLeadMs = useRef(initialServerLeadMs);
  /** Head changes this editor's own saves are still to cause. */
  const ownChanges = useRef(0);

  const dropPending = useCallback((clipId: string, token: number) => {
    setPending((map) => {
      if (map.get(clipId)?.token !== token) return map;
      const next = new Map(map);
      next.delete(clipId);
      return next;
    });
  }, []);

  const save = useCallback(
    (clipId: string, timing: ClipTiming, leadMs: number) => {
      const token = ++tokens.current;
      setPending((map) => new Map(map).set(clipId, { timing, leadMs, token }));
      countRef.current += 1;
      setCount(countRef.current);
      queue.current = queue.current.then(async () => {
        const converted = serverTimingSave(timing.startMs, leadMs, serverLeadMs.current);
        ownChanges.current += 1;
        try {
          await latest.current.onTimingEdit(clipId, { ...timing, startMs: converted.startMs });
          serverLeadMs.current = converted.nextServerLeadMs;
        } catch (failure) {
          ownChanges.current = Math.max(0, ownChanges.current - 1);
          toastFailure(failure, compositionText('timingFailed', latest.current.lang));
          dropPending(clipId, token);
        } finally {
          countRef.current -= 1;
          setCount(countRef.current);
          if (countRef.current === 0) latest.current.onAllSaved();
        }
      });
    },
    [dropPending],
  );

  /** Forgets every pending save (a new composition). */
  const reset = useCallback((leadMs: number) => {
    setPending(new Map());
    serverLeadMs.current = leadMs;
    ownChanges.current = 0;
  }, []);

  /** Settles once every save queued so far has ended. */
  const queueDrained = useCallback((): Promise<void> => queue.current, []);

  return { pending, setPending, count, countRef, save, reset, serverLeadMs, ownChanges, queueDrained };
}
