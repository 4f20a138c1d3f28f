// The smart-search cards' side of the shared preview player (owner "chat"): one sound at a time,
// status polled while it plays, the sound library's preview volume followed, and the player given
// up to the page's other owners.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listenPageEvent, pageEvents } from '../../../../desktopShell/pageEvents';
import {
  chatPreviewStopsOn,
  configurePreview,
  fetchPreviewStatus,
  nextPreviewCommandId,
  playPreview,
  readPreviewVolume,
  stopPreview,
  suspendAudioPreview,
  type AudioPreviewStatus,
  type PreviewCommandSlot,
} from '../../../sound';
import type { SmartSearchSound } from './smartSearchResult';

export const chatPreviewPollMs = 500;

export interface ChatPreviewPlayback {
  /** The sound playing now, by asset id. */
  playingId: number | null;
  /** The message of the last failure ('' for a failure without one), null when there is none. */
  error: string | null;
  setError: (message: string | null) => void;
  /** Plays the sound, or stops it when it is the one playing. `onPlay` runs when it starts. */
  toggle: (sound: SmartSearchSound, onPlay: () => void) => void;
}

const ignore = (): void => undefined;
/** A failure's own words, trimmed; '' when it has none. */
export const failureMessage = (failure: unknown): string => (failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '').trim();
const chatVolumeGain = (): number => readPreviewVolume('sounds') / 100;

export function useChatPreviewPlayback(pollMs: number = chatPreviewPollMs): ChatPreviewPlayback {
  const [playingId, setPlayingId] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The last command id: a ref is the owner's command slot.
  const slot: PreviewCommandSlot = useRef(0);
  // While a sound plays, this section owns the player.
  const owns = useRef(false);
  // The id of a play request still in flight; the poll waits for its answer.
  const playInFlight = useRef<number | null>(null);
  // True while this section itself asks the page's previews to suspend.
  const suspendingOthers = useRef(false);

  const endLocally = useCallback(() => {
    owns.current = false;
    setPlayingId(null);
  }, []);

  /** A status of the player: the playing state ends on another command, a stop or an error. */
  const follow = useCallback(
    (status: AudioPreviewStatus) => {
      const current = slot.current;
      if (!chatPreviewStopsOn(status, current)) return;
      endLocally();
      if (status.commandId === current && typeof status.error === 'string' && status.error !== '') setError(status.error);
    },
    [endLocally],
  );

  const toggle = useCallback(
    (sound: SmartSearchSound, onPlay: () => void) => {
      setError(null);
      suspendingOthers.current = true;
      try {
        suspendAudioPreview();
      } finally {
        suspendingOthers.current = false;
      }
      const commandId = nextPreviewCommandId(slot);
      if (owns.current && playingId === sound.assetId) {
        endLocally();
        stopPreview('chat', commandId).catch((failure: unknown) => {
          if (slot.current === commandId) setError(failureMessage(failure));
        });
        return;
      }
      onPlay();
      owns.current = true;
      setPlayingId(sound.assetId);
      playInFlight.current = commandId;
      playPreview({ owner: 'chat', path: sound.path, startSeconds: 0, endSeconds: null, playbackRate: 1, volumeGain: chatVolumeGain(), commandId })
        .then((status) => {
          if (slot.current === commandId) follow(status);
        })
        .catch((failure: unknown) => {
          if (slot.current !== commandId) return;
          setError(failureMessage(failure));
          endLocally();
        })
        .finally(() => {
          if (playInFlight.current === commandId) playInFlight.current = null;
        });
    },
    [playingId, endLocally, follow],
  );

  // Status polling while a sound plays, skipped while the play request is on its way.
  useEffect(() => {
    if (playingId === null) return undefined;
    const timer = setInterval(() => {
      if (playInFlight.current !== null) return;
      const sentFor = slot.current;
      fetchPreviewStatus()
        .then((status) => {
          if (slot.current === sentFor && owns.current) follow(status);
        })
        .catch(ignore);
    }, pollMs);
    return () => clearInterval(timer);
  }, [playingId, pollMs, follow]);

  // The page's other owners: a suspend stops this section, a composition editor's claim ends the
  // local state only (it plays through the same owner), and the library's volume is followed.
  useEffect(() => {
    const stopForSuspend = () => {
      if (suspendingOthers.current || !owns.current) return;
      endLocally();
      stopPreview('chat', nextPreviewCommandId(slot)).catch(ignore);
    };
    const volumeChanged = () => {
      if (owns.current) configurePreview('chat', { commandId: slot.current, volumeGain: chatVolumeGain() }).catch(ignore);
    };
    const unlisten = [
      listenPageEvent(pageEvents.suspendAudioPreview, stopForSuspend),
      listenPageEvent(pageEvents.chatAudioPreviewClaim, endLocally),
      listenPageEvent(pageEvents.previewVolumeChanged, ({ scope }) => {
        if (scope === 'sounds') volumeChanged();
      }),
    ];
    window.addEventListener('storage', volumeChanged);
    return () => {
      unlisten.forEach((stop) => stop());
      window.removeEventListener('storage', volumeChanged);
    };
  }, [endLocally]);

  // Leaving the page part stops what it plays.
  useEffect(
    () => () => {
      if (owns.current) stopPreview('chat', nextPreviewCommandId(slot)).catch(ignore);
      owns.current = false;
    },
    [],
  );

  return { playingId, error, setError, toggle };
}
