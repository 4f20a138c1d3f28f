// What a composition's place in the thread needs of the chat panel: the composition calls of the
// chat controller and whether one of them is running.
import { createContext, useContext } from 'react';
import type { CompositionActions } from '../useCompositionActions';

export interface CompositionSlotHost {
  actions: CompositionActions;
  busy: boolean;
}

export const CompositionSlotHostContext = createContext<CompositionSlotHost | null>(null);

export const useCompositionSlotHost = (): CompositionSlotHost | null => useContext(CompositionSlotHostContext);
