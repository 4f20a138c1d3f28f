// The skill binding of one chat pane: the locked binding read from storage once and written back
// on every change, and one-shot bindings kept in memory per conversation.
import { useCallback, useRef, useState } from 'react';
import { readLockedSkillBinding, skillBindingKey, writeLockedSkillBinding, type SkillBinding } from './skillBinding';

export type SkillBindingUpdate = SkillBinding | null | ((current: SkillBinding | null) => SkillBinding | null);

export interface SkillBindingControls {
  /** The locked binding, else the conversation's one-shot binding, else null. */
  binding: SkillBinding | null;
  setBinding: (update: SkillBindingUpdate) => void;
  /** Drops the one-shot binding of `conversationKey` (default: the current conversation) when it is still `binding`. */
  consumeOneShot: (binding: SkillBinding, conversationKey?: string) => void;
}

interface PaneBindings {
  paneId: string;
  locked: SkillBinding | null;
  oneShots: Map<string, SkillBinding>;
}

const currentBinding = (bindings: PaneBindings, conversationKey: string): SkillBinding | null =>
  bindings.locked ?? bindings.oneShots.get(conversationKey) ?? null;

const sameBinding = (a: SkillBinding, b: SkillBinding): boolean => a.mode === b.mode && skillBindingKey(a) === skillBindingKey(b);

export function useSkillBinding(paneId: string, conversationKey: string): SkillBindingControls {
  const state = useRef<PaneBindings | null>(null);
  if (state.current === null || state.current.paneId !== paneId) {
    state.current = { paneId, locked: readLockedSkillBinding(paneId), oneShots: new Map() };
  }
  const [, rerender] = useState(0);
  const changed = useCallback(() => rerender((count) => count + 1), []);

  const setBinding = useCallback(
    (update: SkillBindingUpdate) => {
      const bindings = state.current as PaneBindings;
      const next = typeof update === 'function' ? update(currentBinding(bindings, conversationKey)) : update;
      const lockedBefore = bindings.locked;
      if (next === null) {
        bindings.locked = null;
        bindings.oneShots.delete(conversationKey);
      } else if (next.mode === 'oneShot') {
        bindings.oneShots.set(conversationKey, next);
        bindings.locked = null;
      } else {
        bindings.locked = next;
        bindings.oneShots.delete(conversationKey);
      }
      if (bindings.locked !== lockedBefore) writeLockedSkillBinding(bindings.paneId, bindings.locked);
      changed();
    },
    [conversationKey, changed],
  );

  const consumeOneShot = useCallback(
    (binding: SkillBinding, key: string = conversationKey) => {
      const bindings = state.current as PaneBindings;
      const oneShot = bindings.oneShots.get(key);
      if (!oneShot || !sameBinding(oneShot, binding)) return;
      bindings.oneShots.delete(key);
      changed();
    },
    [conversationKey, changed],
  );

  return { binding: currentBinding(state.current, conversationKey), setBinding, consumeOneShot };
}
