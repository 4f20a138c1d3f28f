// Sending sounds of the library out, shared by the row actions and the waveform panel: the page's
// one DAW transfer (so a spot never starts while a clip renders or drags), the sound learning's
// context of the tab on screen, and the spot and drag of a waveform selection with their toasts
// and preference events.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { bridgeErrorMessage, errorMessageOr } from '../../../design-shell/sound';
import { learningFields, recordPreferenceEvent, useDawTransfer, type LearningContext, type SelectionTransferRequest, type TransferPhase } from '../../../design-shell/transfer';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import { soundLibraryKeys } from '../soundLibraryKeys';
import type { SoundRow } from '../soundRow';
import { dragSelectionFallback, spotSelectionFallback, spottedSelectionMessage } from './sendOutMessages';
import { SoundLearningContexts } from './soundLearningContexts';

export interface SoundSendOutInput {
  tabId: number;
  /** The tab's settled effective query: its locked terms and search text as the search sent them. */
  query: string;
  /** The rows on screen, in display order. */
  rows: readonly SoundRow[];
  lang: string;
}

export interface SoundSendOut {
  /** The phase of the page's one DAW transfer. */
  phase: TransferPhase;
  /** The page's language, for the texts of the send-out actions. */
  lang: string;
  /** The transport played this sound. */
  noteAuditioned: (assetId: string) => void;
  /** The learning context of sounds taken from the rows on screen. */
  learningFor: (assetIds: readonly number[]) => LearningContext;
  /** The query of the tab on screen, as the learning context holds it. */
  learningQuery: () => string;
  /** Spots the selection into REAPER (only while no transfer runs). */
  spotSelection: (request: SelectionTransferRequest) => Promise<void>;
  /** Renders the selection and drags it out of the window (only while no transfer runs). */
  dragSelection: (request: SelectionTransferRequest) => Promise<void>;
}

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

export function useSoundSendOut({ tabId, query, rows, lang }: SoundSendOutInput): SoundSendOut {
  const queryClient = useQueryClient();
  const daw = useDawTransfer();
  const contexts = useMemo(() => new SoundLearningContexts(), []);
  useEffect(() => contexts.show(tabId, query), [contexts, tabId, query]);
  const inputRef = useRef({ rows, lang });
  inputRef.current = { rows, lang };
  // Set at once when a transfer starts, before its phase reaches the screen.
  const runningRef = useRef(false);

  const learningFor = useCallback(
    (assetIds: readonly number[]) => contexts.contextFor(assetIds, inputRef.current.rows.map((row) => Number(row.id))),
    [contexts],
  );
  const noteAuditioned = useCallback((assetId: string) => contexts.noteAuditioned(assetId), [contexts]);
  const learningQuery = useCallback(() => contexts.query(), [contexts]);

  const { spotToReaper, dragToExternalApp } = daw;
  const spotSelection = useCallback(
    async (request: SelectionTransferRequest) => {
      if (runningRef.current) return;
      runningRef.current = true;
      const language = inputRef.current.lang;
      try {
        const learning = request.assetId !== undefined ? learningFor([request.assetId]) : undefined;
        const answer = await spotToReaper(learning ? { ...request, learning } : request);
        void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.searchAll, refetchType: 'none' });
        toast(spottedSelectionMessage(language, answer.clip.duration ?? request.endSeconds - request.startSeconds));
      } catch (error) {
        toast(bridgeErrorMessage(error, language, spotSelectionFallback(language)));
      } finally {
        runningRef.current = false;
      }
    },
    [learningFor, queryClient, spotToReaper],
  );

  const dragSelection = useCallback(
    async (request: SelectionTransferRequest) => {
      if (runningRef.current) return;
      runningRef.current = true;
      try {
        const { outcome } = await dragToExternalApp(request);
        if (outcome === 'dropped' && request.assetId !== undefined) {
          recordPreferenceEvent({ action: 'selection_drag', assetIds: [request.assetId], ...learningFields(learningFor([request.assetId])) });
        }
      } catch (error) {
        toast(errorMessageOr(error, dragSelectionFallback(inputRef.current.lang)));
      } finally {
        runningRef.current = false;
      }
    },
    [dragToExternalApp, learningFor],
  );

  return { phase: daw.phase, lang, noteAuditioned, learningFor, learningQuery, spotSelection, dragSelection };
}
