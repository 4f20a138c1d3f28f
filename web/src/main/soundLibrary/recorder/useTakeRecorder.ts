// The take recorder: start, stop (once by itself at the maximum length), cancel, the take's
// preview through the sidecar's player (the hidden element only keeps time), and find similar to
// the take into the tab that started the search.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { errorMessageOr, playPreview, stopPreview } from '../../../design-shell/sound';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import { cancelRecording, fetchRecordingStatus, fileNameOfPath, findSimilarToRecording, startRecording, stopRecording } from '../soundLibraryApi';
import type { RecordingStatus, SoundAssetRecord } from '../soundLibraryTypes';
import type { SoundTransportController } from '../transport/soundTransportController';
import { finishedTakeWarning, maxTakeSeconds, type TakePhase } from './takeRecorderState';
import { useRecordingPreviewUrl } from './useRecordingPreviewUrl';

export const activePollMs = 150;
export const idlePollMs = 1500;

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

export interface TakeRecorderInput {
  active: boolean;
  controller: SoundTransportController;
  /** 0 to 100. */
  volume: number;
  rate: number;
  scopedIds: number[] | null;
  currentTabId: () => number;
  onResults: (tabId: number, records: SoundAssetRecord[], name: string) => void;
}

export interface TakeRecorder {
  phase: TakePhase;
  recording: boolean;
  status: RecordingStatus | null;
  takePath: string;
  takePeaks: number[];
  takePlaying: boolean;
  searching: boolean;
  elementRef: React.MutableRefObject<HTMLAudioElement | null>;
  previewUrl: string;
  toggle: () => void;
  cancel: () => void;
  previewTake: () => void;
  findSimilar: () => void;
  onTakeEnded: () => void;
}

export function useTakeRecorder({ active, controller, volume, rate, scopedIds, currentTabId, onResults }: TakeRecorderInput): TakeRecorder {
  const [phase, setPhase] = useState<TakePhase>('idle');
  const phaseRef = useRef(phase);
  phaseRef.current = phase;
  const [status, setStatus] = useState<RecordingStatus | null>(null);
  const [take, setTake] = useState<{ path: string; peaks: number[] }>({ path: '', peaks: [] });
  const [takePlaying, setTakePlaying] = useState(false);
  const [searching, setSearching] = useState(false);
  const elementRef = useRef<HTMLAudioElement | null>(null);
  const previewUrl = useRecordingPreviewUrl(take.path);
  const autoStopped = useRef(false);
  const stopRunning = useRef(false);
  const activeRef = useRef(active);
  activeRef.current = active;

  const recording = status?.active === true || phase === 'starting' || phase === 'recording';

  // Status polling while the module is shown: fast while recording.
  useEffect(() => {
    if (!active) return;
    let timer = 0;
    let cancelled = false;
    const poll = () => {
      fetchRecordingStatus()
        .then((next) => {
          if (cancelled) return;
          setStatus(next);
          if (next.active && phaseRef.current !== 'stopping' && phaseRef.current !== 'recording') setPhase('recording');
        })
        .catch(() => undefined)
        .finally(() => {
          if (!cancelled) timer = window.setTimeout(poll, recording ? activePollMs : idlePollMs);
        });
    };
    poll();
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
    // A take that starts or ends restarts the chain at its new pace.
  }, [active, recording]);
  const pauseTake = () => {
    elementRef.current?.pause();
    setTakePlaying(false);
  };

  const stop = useCallback(async () => {
    if (stopRunning.current || phaseRef.current === 'stopping') return;
    stopRunning.current = true;
    setPhase('stopping');
    try {
      const { recording: finished } = await stopRecording();
      setStatus(null);
      setTake({ path: finished.path, peaks: finished.peaks });
      setPhase('ready');
      const warning = finishedTakeWarning(finished);
      if (warning) toast(warning);
    } catch (error) {
      setPhase('error');
      toast(errorMessageOr(error, 'Could not stop recording.'));
    } finally {
      stopRunning.current = false;
    }
  }, []);

  // One automatic stop at the maximum length.
  useEffect(() => {
    if (status?.maxReached && phase === 'recording' && !autoStopped.current) {
      autoStopped.current = true;
      void stop();
    }
  }, [status?.maxReached, phase, stop]);

  const start = async () => {
    controller.releasePlayer();
    pauseTake();
    stopPreview('sounds', controller.takeCommandId()).catch(() => undefined);
    controller.returnPlayer();
    setTake({ path: '', peaks: [] });
    autoStopped.current = false;
    setPhase('starting');
    try {
      setStatus(await startRecording(maxTakeSeconds));
      setPhase('recording');
    } catch (error) {
      setPhase('error');
      toast(errorMessageOr(error, 'Recording failed.'));
    }
  };

  const toggle = () => {
    if (phase === 'starting' || phase === 'stopping' || searching) return;
    if (recording) void stop();
    else void start();
  };

  const cancel = () => {
    if (!recording) return;
    setPhase('stopping');
    cancelRecording()
      .then(() => {
        setStatus(null);
        setTake({ path: '', peaks: [] });
        setPhase('idle');
      })
      .catch((error: unknown) => {
        setPhase('error');
        toast(errorMessageOr(error, 'Could not cancel recording.'));
      });
  };

  const previewTake = () => {
    const element = elementRef.current;
    if (!previewUrl || !element || take.path === '') return;
    if (takePlaying) {
      element.pause();
      stopPreview('sounds', controller.takeCommandId()).catch(() => undefined);
      controller.returnPlayer();
      setTakePlaying(false);
      return;
    }
    // Selecting another sound or a suspend stops the take; this transport then calls pauseTake.
    controller.releasePlayer(pauseTake);
    const gain = Math.min(Math.max(volume / 100, 0), 1);
    element.muted = true;
    element.volume = gain;
    element.currentTime = 0;
    const id = controller.takeCommandId();
    setTakePlaying(true);
    playPreview({
      owner: 'sounds',
      path: take.path,
      startSeconds: 0,
      endSeconds: Number.isFinite(element.duration) && element.duration > 0 ? element.duration : null,
      playbackRate: rate,
      volumeGain: gain,
      commandId: id,
    })
      .then(() => {
        if (!controller.isCurrentCommand(id) || !activeRef.current) return;
        void element.play().catch(() => undefined);
        if (!controller.isCurrentCommand(id) || !activeRef.current) element.pause();
      })
      .catch((error: unknown) => {
        setTakePlaying(false);
        if (!controller.isCurrentCommand(id) || !activeRef.current) return;
        controller.returnPlayer();
        stopPreview('sounds', controller.takeCommandId()).catch(() => undefined);
        toast(errorMessageOr(error, 'Could not preview the recorded take.'));
      });
  };

  const findSimilar = () => {
    if (take.path === '') {
      setPhase('idle');
      toast('Record a take first.');
      return;
    }
    if (scopedIds !== null && scopedIds.length === 0) {
      setPhase('ready');
      toast('Select at least one database.');
      return;
    }
    const tabId = currentTabId();
    setPhase('analyzing');
    setSearching(true);
    findSimilarToRecording({ path: take.path, databaseIds: scopedIds, top: 200 })
      .then((answer) => {
        const name = answer.query?.name || fileNameOfPath(take.path) || 'Recording';
        onResults(tabId, answer.records, name);
        setPhase('ready');
      })
      .catch((error: unknown) => {
        setPhase('error');
        toast(errorMessageOr(error, 'Recording similarity search failed.'));
      })
      .finally(() => setSearching(false));
  };

  // Leaving the module or a suspend pauses the take.
  useEffect(() => {
    if (!active) pauseTake();
  }, [active]);
  useEffect(() => {
    const onSuspend = () => pauseTake();
    window.addEventListener(pageEvents.suspendAudioPreview, onSuspend);
    return () => window.removeEventListener(pageEvents.suspendAudioPreview, onSuspend);
  }, []);

  const isActive = () => active;
  useCommandHandler('sounds.record.toggle', { run: toggle, active: isActive });
  useCommandHandler('sounds.record.cancel', { run: cancel, active: isActive, enabled: () => recording });
  useCommandHandler('sounds.record.previewTake', { run: previewTake, active: isActive, enabled: () => take.path !== '' && !recording });
  useCommandHandler('sounds.record.findSimilar', { run: findSimilar, active: isActive, enabled: () => take.path !== '' && !recording && !searching });

  return {
    phase,
    recording,
    status,
    takePath: take.path,
    takePeaks: take.peaks,
    takePlaying,
    searching,
    elementRef,
    previewUrl,
    toggle,
    cancel,
    previewTake,
    findSimilar,
    onTakeEnded: () => {
      controller.returnPlayer();
      setTakePlaying(false);
    },
  };
}
