// The import controller of the sound library: starts scans (retrying the start under one request
// id while the sidecar is away), follows them through the scan stream and by polling, then
// through the analysis that follows, and sends pause, resume and cancel.
import { useCallback, useEffect, useRef, useState } from 'react';
import { emitPageEvent, TransportError, listenPageEvent, pageEvents } from '../../../desktopShell';
import { makeRequestId } from '../../../desktopShell/requestId';
import type { ScanJobAction } from '../soundLibraryTypes';
import { followAnalysis, type AnalysisJob, type AnalysisOutcome } from './analysisFollowUp';
import { isActiveStatus, type ImportJobView } from './importJobView';
import { cleanImportPaths, importTarget } from './importPaths';
import { sidecarImportApi, type SoundImportApi } from './soundImportApi';
import {
  applyScanDone,
  applyScanProgress,
  followableStartedStatuses,
  freshScanView,
  startedStatus,
  statusOfStateEvent,
  terminalScanEvents,
} from './scanProgress';

export interface ImportDatabase {
  id: number;
  name: string;
  assetCount: number;
}

export interface ImportDatabaseChoiceState {
  databases: ImportDatabase[];
  paths: string[];
  target: string;
}

export interface SoundImportTiming {
  retryMs: number;
  pollMs: number;
  closeMs: number;
  refreshGapMs: number;
}

export const soundImportTiming: SoundImportTiming = { retryMs: 1000, pollMs: 1000, closeMs: 750, refreshGapMs: 2000 };

export interface UseSoundImportOptions {
  /** Refreshes the sound search and the database list. */
  refreshLists: () => void;
  api?: SoundImportApi;
  timing?: SoundImportTiming;
}

type ControlAction = ScanJobAction;

const message = (error: unknown): string => (error instanceof Error ? error.message : String(error));
const record = (value: unknown): Record<string, unknown> => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {});
const connectionLost = 'Connection interrupted; ';
const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const isEndedStatus = (status: ImportJobView['status']) => status === 'completed' || status === 'failed';

export function useSoundImport({ refreshLists, api = sidecarImportApi, timing = soundImportTiming }: UseSoundImportOptions) {
  const [view, setViewState] = useState<ImportJobView | null>(null);
  const [minimized, setMinimized] = useState(false);
  const [choice, setChoice] = useState<ImportDatabaseChoiceState | null>(null);
  const viewRef = useRef<ImportJobView | null>(null);
  const socketRef = useRef<WebSocket | null>(null);
  const generation = useRef(0);
  const following = useRef(false);
  const pendingControl = useRef<ControlAction | null>(null);
  const controlFailed = useRef(false);
  const handledTerminal = useRef<string | null>(null);
  const roots = useRef(1);
  const lastRefresh = useRef(0);
  /** When the view was last reset: analysis answers fetched before it tell of what the user closed. */
  const resetAt = useRef(0);
  const autoClose = useRef<ReturnType<typeof setTimeout> | null>(null);
  const refresh = useRef(refreshLists);
  refresh.current = refreshLists;

  const setView = useCallback((next: ImportJobView | null) => {
    viewRef.current = next;
    setViewState(next);
    emitPageEvent(pageEvents.soundImportState, next);
  }, []);
  const patchView = useCallback((patch: Partial<ImportJobView>) => {
    if (viewRef.current) setView({ ...viewRef.current, ...patch });
  }, [setView]);

  const cancelAutoClose = () => {
    if (autoClose.current !== null) clearTimeout(autoClose.current);
    autoClose.current = null;
  };
  const closeStream = () => {
    socketRef.current?.close();
    socketRef.current = null;
  };
  const reset = useCallback(() => {
    cancelAutoClose();
    resetAt.current = Date.now();
    generation.current += 1;
    following.current = false;
    pendingControl.current = null;
    controlFailed.current = false;
    setMinimized(false);
    setView(null);
  }, [setView]);
  const closeLater = useCallback(() => {
    cancelAutoClose();
    const at = generation.current;
    autoClose.current = setTimeout(() => {
      autoClose.current = null;
      if (generation.current === at) reset();
    }, timing.closeMs);
  }, [reset, timing.closeMs]);

  const applyAnalysis = useCallback(
    (outcome: AnalysisOutcome) => {
      if (outcome.type === 'none') return;
      if (outcome.type === 'reset') {
        reset();
        return;
      }
      cancelAutoClose();
      const before = viewRef.current;
      if (outcome.follow) following.current = true;
      if (outcome.minimize) setMinimized(true);
      if (outcome.show) setMinimized(false);
      setView(outcome.view);
      if (outcome.closeLater) closeLater();
      // An analysis found running follows an indexing that has put its sounds in (the start-up
      // indexing, which no scan event reports), and one that ends may have changed them: the
      // database counts and searches are asked for again.
      if (outcome.follow || (outcome.view.kind === 'embedding' && isEndedStatus(outcome.view.status) && !(before && isEndedStatus(before.status)))) {
        refresh.current();
      }
    },
    [closeLater, reset, setView],
  );

  const afterScanDone = useCallback(
    async (jobId: string | number | undefined) => {
      const at = generation.current;
      try {
        const answer = await api.fetchEmbeddingBackfillStatus(jobId === undefined ? null : String(jobId));
        if (generation.current !== at) return;
        const outcome = followAnalysis(viewRef.current, answer.job as AnalysisJob | null, true);
        if (outcome.type !== 'none') {
          applyAnalysis(outcome);
          return;
        }
      } catch (error) {
        if (generation.current !== at) return;
        patchView({ error: `Files imported; analysis status unavailable: ${message(error)}` });
        setMinimized(false);
        return;
      }
      const current = viewRef.current;
      if (current && (current.failures.length > 0 || current.error)) setMinimized(false);
      else closeLater();
    },
    [api, applyAnalysis, closeLater, patchView],
  );

  const handleEvent = useCallback(
    (frame: unknown) => {
      const { event, payload: rawPayload } = record(frame);
      if (typeof event !== 'string') return;
      const payload = record(rawPayload);
      if (!following.current) {
        const resumed = event === 'scan.started' && payload.resumed === true && followableStartedStatuses.includes(String(payload.status));
        if (!resumed) return;
        following.current = true;
        cancelAutoClose();
      }
      const current = viewRef.current;
      if (terminalScanEvents.has(event)) {
        const key = current?.jobId === undefined ? '' : String(current.jobId);
        if (handledTerminal.current === key) return;
        handledTerminal.current = key;
      }
      if (event === 'scan.started') {
        const startedRoots = Array.isArray(payload.roots) ? payload.roots.filter((root): root is string => typeof root === 'string') : [];
        roots.current = Math.max(1, startedRoots.length);
        const jobId = typeof payload.jobId === 'number' || typeof payload.jobId === 'string' ? payload.jobId : current?.jobId;
        const base = current ?? freshScanView(importTarget(startedRoots), startedRoots.length);
        if (!current) setMinimized(false);
        setView({ ...base, jobId, kind: 'scan', status: startedStatus(payload.status), error: undefined });
        return;
      }
      if (event === 'scan.idle') {
        closeStream();
        return;
      }
      if (!current) return;
      const stateStatus = statusOfStateEvent[event];
      if (stateStatus) {
        setView({ ...current, status: stateStatus });
        return;
      }
      switch (event) {
        case 'scan.progress': {
          const files = record(payload.stats).files;
          if (typeof files === 'number' && files > 0 && Date.now() - lastRefresh.current > timing.refreshGapMs) {
            lastRefresh.current = Date.now();
            refresh.current();
          }
          setView(applyScanProgress(current, payload, roots.current));
          return;
        }
        case 'scan.done':
          setView(applyScanDone(current, payload));
          lastRefresh.current = Date.now();
          refresh.current();
          closeStream();
          void afterScanDone(current.jobId);
          return;
        case 'scan.error':
          setView({ ...current, status: 'failed', error: typeof payload.message === 'string' && payload.message ? payload.message : 'Import failed.' });
          setMinimized(false);
          return;
        case 'scan.cancelled':
          reset();
          return;
        default:
      }
    },
    [afterScanDone, reset, setView, timing.refreshGapMs],
  );

  const sendControl = useCallback(
    async (action: ControlAction) => {
      const current = viewRef.current;
      if (!current) return;
      const at = generation.current;
      try {
        if (current.kind === 'embedding') {
          const id = current.jobId === undefined ? null : String(current.jobId);
          await api.controlEmbeddingBackfill(action, id);
          if (generation.current !== at) return;
          const answer = await api.fetchEmbeddingBackfillStatus(id);
          if (generation.current !== at) return;
          applyAnalysis(followAnalysis(viewRef.current, answer.job as AnalysisJob | null, following.current));
          return;
        }
        if (current.jobId === undefined) return;
        const answer = await api.controlScanJob(current.jobId, action);
        if (generation.current !== at) return;
        controlFailed.current = false;
        if (action !== 'cancel') pendingControl.current = null;
        if (answer?.terminal) handleEvent(answer.terminal);
      } catch (error) {
        if (generation.current !== at) return;
        controlFailed.current = true;
        patchView({ error: `Control request failed. Retry: ${message(error)}` });
      }
    },
    [api, applyAnalysis, handleEvent, patchView],
  );

  const control = useCallback(
    (action: ControlAction) => {
      const current = viewRef.current;
      if (!current) return;
      const retryAnalysis = action === 'resume' && current.kind === 'embedding' && current.status === 'failed' && current.jobId !== undefined;
      if ((current.status === 'completed' || current.status === 'failed') && !retryAnalysis) return;
      if ((current.status === 'cancelling' || pendingControl.current === 'cancel') && action !== 'cancel') return;
      pendingControl.current = action;
      setView({ ...current, status: action === 'cancel' ? 'cancelling' : action === 'pause' ? 'pausing' : 'running', error: undefined });
      if (current.kind !== 'embedding' && current.jobId === undefined) return; // sent once the job id is known
      void sendControl(action);
    },
    [sendControl, setView],
  );

  const beginSoundImport = useCallback(
    async (paths: string[], database: ImportDatabase) => {
      const current = viewRef.current;
      if (current?.kind === 'scan' && isActiveStatus(current.status)) {
        emitPageEvent(pageEvents.toast, { message: 'Another import is already running.' });
        return;
      }
      cancelAutoClose();
      following.current = true;
      generation.current += 1;
      const at = generation.current;
      handledTerminal.current = null;
      pendingControl.current = null;
      controlFailed.current = false;
      setChoice(null);
      setMinimized(false);
      roots.current = Math.max(1, paths.length);
      setView(freshScanView(importTarget(paths), paths.length));
      closeStream();

      const requestId = makeRequestId();
      for (;;) {
        try {
          const answer = await api.startScan({ roots: paths, databaseId: database.id, requestId });
          if (generation.current !== at) return;
          if (answer.pipelineEnabled) {
            following.current = false;
            setView(null);
            emitPageEvent(pageEvents.openImportTasks);
            refresh.current();
            return;
          }
          patchView({ jobId: answer.jobId, error: undefined });
          const pending = pendingControl.current;
          if (pending) void sendControl(pending);
          else if (answer.terminal) handleEvent(answer.terminal);
          return;
        } catch (error) {
          if (generation.current !== at) return;
          // Only a sidecar out of reach is waited for; anything else ends the attempt.
          if (!(error instanceof TransportError)) {
            setView({ ...(viewRef.current ?? freshScanView(importTarget(paths), paths.length)), status: 'failed', error: message(error) || 'Import connection failed.' });
            return;
          }
          patchView({ error: 'Connection interrupted; recovering the import request. Cancellation will be sent when connected.' });
          await wait(timing.retryMs);
          if (generation.current !== at) return;
        }
      }
    },
    [api, handleEvent, patchView, sendControl, setView, timing.retryMs],
  );

  // The scan stream: opened once at mount; a page never reopens it.
  useEffect(() => {
    let stopped = false;
    api.openScanSocket((frame) => {
      if (!stopped && socketRef.current !== null) handleEvent(frame);
    }).then(
      (socket) => {
        if (stopped) {
          socket.close();
          return;
        }
        socketRef.current = socket;
        const attach = () => socket.send(JSON.stringify({ type: 'attach' }));
        if (socket.readyState === WebSocket.OPEN) attach();
        else socket.addEventListener('open', attach, { once: true });
      },
      () => {},
    );
    return () => {
      stopped = true;
      socketRef.current?.close();
      socketRef.current = null;
      cancelAutoClose();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per mount
  }, []);

  // Polling the followed scan job, 1 s after each answer.
  const pollId = view && view.jobId !== undefined && view.kind !== 'embedding' && view.status !== 'completed' && view.status !== 'failed' ? view.jobId : undefined;
  useEffect(() => {
    if (pollId === undefined) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const at = generation.current;
    const tick = async () => {
      try {
        const answer = await api.fetchScanJob(pollId);
        if (stopped || generation.current !== at) return;
        if (answer.progress) handleEvent({ event: 'scan.progress', payload: answer.progress });
        const terminal = record(answer.terminal);
        if (typeof terminal.event === 'string' && handledTerminal.current !== String(pollId)) {
          handleEvent(answer.terminal);
        } else if (viewRef.current && !terminalScanEvents.has(String(terminal.event))) {
          const sent = answer.status;
          const status = pendingControl.current === 'cancel' ? 'cancelling' : sent === 'paused' || sent === 'pausing' || sent === 'cancelling' ? sent : 'running';
          const error = viewRef.current.error?.startsWith(connectionLost) ? undefined : viewRef.current.error;
          setView({ ...viewRef.current, status, error });
        }
      } catch (error) {
        if (stopped || generation.current !== at) return;
        patchView({ error: `Connection interrupted; checking again. ${message(error)}` });
      }
      if (!stopped) timer = setTimeout(() => void tick(), timing.pollMs);
    };
    timer = setTimeout(() => void tick(), timing.pollMs);
    return () => {
      stopped = true;
      if (timer !== null) clearTimeout(timer);
    };
  }, [api, handleEvent, patchView, pollId, setView, timing.pollMs]);

  // The footer and the task popover.
  useEffect(
    () =>
      listenPageEvent(pageEvents.soundImportControl, ({ action, jobId }) => {
        if (action === 'restore') {
          setMinimized(false);
          return;
        }
        if (action !== 'pause' && action !== 'resume' && action !== 'cancel') return;
        const current = viewRef.current;
        if (!current || current.kind === 'pipeline') return;
        if (jobId !== undefined && jobId !== null && String(jobId) !== String(current.jobId)) return;
        control(action);
      }),
    [control],
  );

  const pauseSoundImport = useCallback(() => {
    const current = viewRef.current;
    if (!current) return;
    control(current.status === 'paused' || current.status === 'pausing' || current.status === 'failed' ? 'resume' : 'pause');
  }, [control]);
  const abortSoundImport = useCallback(() => {
    const current = viewRef.current;
    if (!current) return;
    if (current.status === 'completed' || current.status === 'failed' || current.status === 'cancelled') reset();
    else control('cancel');
  }, [control, reset]);

  /**
   * An analysis status answer (the query of the module polls it), fetched at `answeredAt` (ms). One
   * fetched before the last reset is old news, such as the cached answer the query gives again when
   * the closed view no longer names a job: it would bring the closed analysis back.
   */
  const onAnalysisStatus = useCallback(
    (job: AnalysisJob | null | undefined, answeredAt = Date.now()) => {
      if (answeredAt < resetAt.current) return;
      applyAnalysis(followAnalysis(viewRef.current, job, following.current));
    },
    [applyAnalysis],
  );

  /** Paths from a drop or the sidebar: cleaned, then imported or offered for a database choice. */
  const offerImport = useCallback(
    (rawPaths: unknown, databases: ImportDatabase[]) => {
      const paths = cleanImportPaths(rawPaths);
      if (paths.length === 0) {
        emitPageEvent(pageEvents.toast, { message: 'Drop audio files or folders to import.' });
        return;
      }
      const [only] = databases;
      if (only === undefined) {
        emitPageEvent(pageEvents.toast, { message: 'Select a database before importing sounds.' });
        return;
      }
      if (databases.length > 1) {
        setChoice({ databases, paths, target: importTarget(paths) });
        return;
      }
      void beginSoundImport(paths, only);
    },
    [beginSoundImport],
  );

  return {
    view,
    minimized,
    setMinimized,
    choice,
    setChoice,
    /** A cancel request failed: the cancel button offers to send it again. */
    controlFailed: controlFailed.current,
    beginSoundImport,
    pauseSoundImport,
    abortSoundImport,
    offerImport,
    onAnalysisStatus,
  };
}

export type SoundImportController = ReturnType<typeof useSoundImport>;
