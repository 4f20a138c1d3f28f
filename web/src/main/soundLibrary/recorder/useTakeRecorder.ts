// The take recorder: start, stop (once by itself at the maximum length), cancel, the take's
// preview through the sidecar's player (the hidden element only keeps time), and find similar to
// the take into the tab that started the search. One of start, stop, cancel and the take search
// runs at a time; the `sounds.record.*` commands say when each can be asked for, and the widget's
// buttons go through them.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { errorMessageOr, playPreview, stopPreview } from '../../../design-shell/sound';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import { cancelRecording, fetchRecordingStatus, fileNameOfPath, findSimilarToRecording, startRecording, stopRecording } from '../soundLibraryApi';
import type { RecordingStatus } from '../soundLibraryTypes';
import { formatTabName } from '../soundTabs';
import type { TabSearch } from '../findSimilar/useTabFindSimilar';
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
  /** Opens a search for the tab in view, which takes the take's similar sounds unless it is superseded first. */
  openTabSearch: () => TabSearch;
  /** The tab name when nothing names the take (the dictionary's "find similar"). */
  fallbackName: string;
}

/** What runs of the recorder's own calls; one at a time. */
export type TakeOperation = 'start' | 'stop' | 'cancel' | 'search';

export interface TakeRecorder {
  phase: TakePhase;
  recording: boolean;
  status: RecordingStatus | null;
  takePath: string;
  takePeaks: number[];
  takePlaying: boolean;
  searching: boolean;
  /** Whether each command can run now (the commands' conditions; the widget's buttons follow them). */
  canToggle: boolean;
  canCancel: boolean;
  canPreviewTake: boolean;
  canFindSimilar: boolean;
  elementRef: React.MutableRefObject<HTMLAudioElement | null>;
  previewUrl: string;
  toggle: () => void;
  cancel: () => void;
  previewTake: () => void;
  findSimilar: () => void;
  onTakeEnded: () => void;
}

export function useTakeRecorder({ active, controller, volume, rate, scopedIds, openTabSearch, fallbackName }: TakeRecorderInput): TakeRecorder {
  const [phase, setPhase] = useState<TakePhase>('idle');
  const phaseRef = useRef(phase);
  phaseRef.current = phase;
  const [status, setStatus] = useState<RecordingStatus | null>(null);
  const [take, setTake] = useState<{ path: string; peaks: number[] }>({ path: '', peaks: [] });
  const [takePlaying, setTakePlaying] = useState(false);
  // The running call, in state for the widget and in a ref for commands run before the next render.
  const [operation, setOperationState] = useState<TakeOperation | null>(null);
  const operationRef = useRef<TakeOperation | null>(null);
  const setOperation = useCallback((next: TakeOperation | null) => {
    operationRef.current = next;
    setOperationState(next);
  }, []);
  const elementRef = useRef<HTMLAudioElement | null>(null);
  const previewUrl = useRecordingPreviewUrl(take.path);
  const autoStopped = useRef(false);
  const activeRef = useRef(active);
  activeRef.current = active;

  const recording = status?.active === true || phase === 'starting' || phase === 'recording';
  const searching = operation === 'search';
  const hasTake = take.path !== '';
  const canToggle = operation === null;
  const canCancel = recording && operation !== 'cancel' && operation !== 'stop';
  const canPreviewTake = hasTake && !recording && phase !== 'analyzing';
  const canFindSimilar = hasTake && !recording && !searching;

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
    if (operationRef.current !== null || phaseRef.current === 'stopping') return;
    setOperation('stop');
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
      setOperation(null);
    }
  }, [setOperation]);

  // One automatic stop at the maximum length.
  useEffect(() => {
    if (status?.maxReached && phase === 'recording' && !autoStopped.current) {
      autoStopped.current = true;
      void stop();
    }
  }, [status?.maxReached, phase, stop]);

  const start = async () => {
    setOperation('start');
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
    } finally {
      setOperation(null);
    }
  };

  const toggle = () => {
    if (operationRef.current !== null) return;
    if (recording) void stop();
    else void start();
  };

  // Not while a stop runs: the stop keeps the take, a cancel after it would throw it away.
  const cancel = () => {
    if (!recording || operationRef.current === 'stop' || operationRef.current === 'cancel') return;
    setOperation('cancel');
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
      })
      .finally(() => setOperation(null));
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
    const path = take.path;
    const search = openTabSearch();
    setPhase('analyzing');
    setOperation('search');
    findSimilarToRecording({ path, databaseIds: scopedIds, top: 200 }, search.signal)
      .then((answer) => {
        search.deliver(answer.records, formatTabName('Take', answer.query?.name || fileNameOfPath(path) || 'Recording', fallbackName));
        setPhase('ready');
      })
      .catch((error: unknown) => {
        // Superseded (a new search of the tab, a closed tab, a new scope): it ends without a word.
        if (search.signal.aborted) {
          setPhase('ready');
          return;
        }
        setPhase('error');
        toast(errorMessageOr(error, 'Recording similarity search failed.'));
      })
      .finally(() => {
        search.close();
        setOperation(null);
      });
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

  // The running call is read from the ref: a command can come before the render that shows it.
  const isActive = () => active;
  const idle = () => operationRef.current === null;
  useCommandHandler('sounds.record.toggle', { run: toggle, active: isActive, enabled: idle });
  useCommandHandler('sounds.record.cancel', { run: cancel, active: isActive, enabled: () => canCancel && operationRef.current !== 'stop' && operationRef.current !== 'cancel' });
  useCommandHandler('sounds.record.previewTake', { run: previewTake, active: isActive, enabled: () => canPreviewTake });
  useCommandHandler('sounds.record.findSimilar', { run: findSimilar, active: isActive, enabled: () => canFindSimilar && operationRef.current !== 'search' });

  return {
    phase,
    recording,
    status,
    takePath: take.path,
    takePeaks: take.peaks,
    takePlaying,
    searching,
    canToggle,
    canCancel,
    canPreviewTake,
    canFindSimilar,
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
