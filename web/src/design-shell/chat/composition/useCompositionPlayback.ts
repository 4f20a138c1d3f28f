// Playing a composition through the sidecar's preview player as the owner "chat": the whole mix
// or one clip's solo mix. Starting claims the chat's previews for this composition; a claim by
// another composition or a suspension stops it; late answers of a stopped start are ignored.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listenPageEvent, emitPageEvent, pageEvents } from '../../../desktopShell/pageEvents';
import { nextPreviewCommandId, playPreview, previewStatusFailure, stopPreview } from '../../sound';
import { playbackEndDelayMs } from './previewMixModel';

export type CompositionPlaying = { kind: 'all' } | { kind: 'solo'; clipId: string } | null;

export interface PlayRange {
  path: string;
  rangeStart: number;
  position: number;
  end: number;
}

export function useCompositionPlayback(compositionId: string) {
  const [playing, setPlaying] = useState<CompositionPlaying>(null);
  const generation = useRef(0);
  const owns = useRef(false);
  const commandSlot = useRef(0);
  const endTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  /** Another composition took the chat's previews over since the last start. */
  const claimedAway = useRef(false);

  const stopLocal = useCallback(() => {
    generation.current += 1;
    clearTimeout(endTimer.current);
    setPlaying(null);
  }, []);

  const stopPlayer = useCallback(() => {
    if (!owns.current) return;
    owns.current = false;
    void stopPreview('chat', nextPreviewCommandId(commandSlot)).catch(() => undefined);
  }, []);

  /** Stops this editor's playback, and the player when this editor owns it. */
  const stop = useCallback(() => {
    stopLocal();
    stopPlayer();
  }, [stopLocal, stopPlayer]);

  /** Plays the range; true once the player has started it, false when a stop came first. */
  const start = useCallback(
    async (what: Exclude<CompositionPlaying, null>, range: PlayRange): Promise<boolean> => {
      stopLocal();
      claimedAway.current = false;
      const run = generation.current;
      emitPageEvent(pageEvents.chatAudioPreviewClaim, { compositionId });
      await stopPreview('chat', nextPreviewCommandId(commandSlot)).catch(() => undefined);
      if (run !== generation.current) return false;
      const status = await playPreview({
        owner: 'chat',
        path: range.path,
        startSeconds: range.position,
        rangeStartSeconds: range.rangeStart,
        endSeconds: range.end,
        playbackRate: 1,
        volumeGain: 1,
        commandId: nextPreviewCommandId(commandSlot),
      });
      owns.current = !claimedAway.current;
      // The player could not play it (no audio output device): nothing plays, and the caller says why.
      const failure = previewStatusFailure(status, 'Audio preview is unavailable.');
      if (failure !== null) {
        owns.current = false;
        throw new Error(failure);
      }
      if (run !== generation.current) {
        // Stopped while starting: what the player started is stale (unless another composition has the player now).
        stopPlayer();
        return false;
      }
      setPlaying(what);
      endTimer.current = setTimeout(() => {
        if (run === generation.current) setPlaying(null);
      }, playbackEndDelayMs(status, { start: range.position, end: range.end }));
      return true;
    },
    [compositionId, stopLocal, stopPlayer],
  );

  useEffect(() => {
    const offClaim = listenPageEvent(pageEvents.chatAudioPreviewClaim, (detail) => {
      if (detail.compositionId === compositionId) return;
      owns.current = false;
      claimedAway.current = true;
      stopLocal();
    });
    const offSuspend = listenPageEvent(pageEvents.suspendAudioPreview, () => {
      stopLocal();
      stopPlayer();
    });
    return () => {
      offClaim();
      offSuspend();
    };
  }, [compositionId, stopLocal, stopPlayer]);

  useEffect(
    () => () => {
      generation.current += 1;
      clearTimeout(endTimer.current);
      if (owns.current) void stopPreview('chat', nextPreviewCommandId(commandSlot)).catch(() => undefined);
    },
    [],
  );

  return { playing, start, stop };
}
