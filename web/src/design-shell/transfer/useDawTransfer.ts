// Sending a waveform selection to REAPER: dragged out as a rendered clip, or spotted through the
// Bridge. The phase tells the selection's controls when they may start another transfer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { suspendAudioPreview } from '../sound/previewEvents';
import { dragFilesOut, type DragOutOutcome } from './nativeDragOut';
import { renderSelectionShared } from './sharedRenders';
import { spotSelectionToReaper, type RenderedClip, type SelectionTransferRequest } from './transferRequests';

export type TransferPhase = 'idle' | 'rendering' | 'dragging' | 'spotting';

export interface DawTransfer {
  phase: TransferPhase;
  /** Renders the selection and drags the clip out of the window. */
  dragToExternalApp: (request: SelectionTransferRequest) => Promise<{ clip: RenderedClip; outcome: DragOutOutcome }>;
  /** Spots the selection into REAPER. */
  spotToReaper: (request: SelectionTransferRequest) => Promise<{ clip: { duration?: number; path?: string } }>;
}

export function useDawTransfer(): DawTransfer {
  const [phase, setPhase] = useState<TransferPhase>('idle');
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const show = useCallback((next: TransferPhase) => {
    if (mounted.current) setPhase(next);
  }, []);

  const dragToExternalApp = useCallback(
    async (request: SelectionTransferRequest) => {
      show('rendering');
      try {
        const clip = await renderSelectionShared(request);
        show('dragging');
        const outcome = await dragFilesOut([clip.path]);
        return { clip, outcome };
      } finally {
        show('idle');
      }
    },
    [show],
  );

  const spotToReaper = useCallback(
    async (request: SelectionTransferRequest) => {
      show('spotting');
      try {
        const answer = await spotSelectionToReaper(request);
        suspendAudioPreview();
        return answer;
      } finally {
        show('idle');
      }
    },
    [show],
  );

  return { phase, dragToExternalApp, spotToReaper };
}
