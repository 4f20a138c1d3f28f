// The sound library's transport as the module uses it: the selected sound's waveform (fetched when
// the selection settles), its channel lanes and lock, reverse through the reversed rendering, the
// controller that talks to the preview player, the playhead animation and the transport commands.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import {
  configurePreview,
  fetchPreviewStatus,
  nextPreviewCommandId,
  playPreview,
  readPreviewVolume,
  reportSlowWaveform,
  stopPreview,
  waveformPointsForDuration,
  writePreviewVolume,
  type DecodedWaveform,
  type Selection,
} from '../../../design-shell/sound';
import { isValidTimeRange, selectionToSeconds } from '../../../design-shell/sound/previewRanges';
import type { SelectionTransferRequest } from '../../../design-shell/transfer/transferRequests';
import { buildChannelLanes, captureChannelSelection, formatClock, laneKey, playheadVariable, restoreChannelSelection, speedToPlaybackRate, type CapturedChannelSelection, type ChannelLane } from '../../../design-shell/waveformView';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../../desktopShell';
import { useReversePreview, useSoundWaveform } from '../soundLibraryQueries';
import type { SoundRow } from '../soundRow';
import { SoundTransportController, type ClockElement, type TransportState } from './soundTransportController';
import { useNeighbourWaveformPrefetch } from './useNeighbourWaveformPrefetch';
import { useSettledKey } from './useSettledKey';

const timeTextRefreshMs = 120;

export interface SoundTransportInput {
  active: boolean;
  rows: readonly SoundRow[];
  selectedSound: SoundRow | null;
  importRunning?: boolean;
  onAuditioned?: (assetId: string) => void;
}

interface PendingReverse {
  assetId: string;
  reverse: boolean;
  position: number;
  anchor: number;
  selection: Selection | null;
  wasPlaying: boolean;
}

export interface SoundTransport {
  state: TransportState;
  controller: SoundTransportController;
  clockElementRef: React.MutableRefObject<HTMLAudioElement | null>;
  playheadRef: React.MutableRefObject<HTMLDivElement | null>;
  timeText: string;
  durationSeconds: number;
  durationText: string;
  waveform: DecodedWaveform | null;
  waveformLoading: boolean;
  waveformError: boolean;
  lanes: ChannelLane[];
  chosenLaneIds: ReadonlySet<string>;
  channelLock: boolean;
  toggleChannelLock: () => void;
  toggleLane: (laneId: string) => void;
  channelPreviewEnabled: boolean;
  fullSoundVariantEnabled: boolean;
  mono: boolean;
  reverse: boolean;
  speed: number;
  setSpeed: (speed: number) => void;
  commitSpeed: (speed: number) => void;
  volume: number;
  setVolume: (volume: number) => void;
  commitVolume: (volume: number) => void;
  soundSelectionTransferRequest: SelectionTransferRequest | null;
  queueAutoPlay: (assetId: string) => void;
}

export function useSoundTransportPlayer({ active, rows, selectedSound, importRunning = false, onAuditioned }: SoundTransportInput): SoundTransport {
  const clockElementRef = useRef<HTMLAudioElement | null>(null);
  const playheadRef = useRef<HTMLDivElement | null>(null);
  const auditionedRef = useRef(onAuditioned);
  auditionedRef.current = onAuditioned;
  const controllerRef = useRef<SoundTransportController | null>(null);
  if (controllerRef.current === null) {
    controllerRef.current = new SoundTransportController({
      play: playPreview,
      stop: stopPreview,
      configure: configurePreview,
      status: fetchPreviewStatus,
      nextCommandId: nextPreviewCommandId,
      now: () => Date.now(),
      setTimer: (run, ms) => window.setTimeout(run, ms),
      clearTimer: (id) => window.clearTimeout(id),
      clockElement: () => clockElementRef.current as ClockElement | null,
      toast: (message) => emitPageEvent(pageEvents.toast, { message }),
      auditioned: (assetId) => auditionedRef.current?.(assetId),
    });
  }
  const controller = controllerRef.current;
  const state = useSyncExternalStore(controller.subscribe, controller.snapshot);

  // The selected waveform, fetched once the selection settles.
  const assetId = active && selectedSound ? selectedSound.id : null;
  const settled = useSettledKey(assetId);
  const numericId = assetId !== null && Number.isFinite(Number(assetId)) ? Number(assetId) : null;
  const points = waveformPointsForDuration(selectedSound?.durationSeconds ?? 0);
  const waveformQuery = useSoundWaveform(numericId, points, settled && numericId !== null);
  const waveform = waveformQuery.data && waveformQuery.data.assetId === numericId ? waveformQuery.data : null;

  const selectedAtRef = useRef({ id: assetId, at: performance.now(), reported: false });
  if (selectedAtRef.current.id !== assetId) selectedAtRef.current = { id: assetId, at: performance.now(), reported: false };
  useEffect(() => {
    if (!waveform || selectedAtRef.current.reported) return;
    selectedAtRef.current.reported = true;
    const selectedAt = selectedAtRef.current.at;
    const frame = window.requestAnimationFrame(() => reportSlowWaveform(waveform, { selectedAt, displayedAt: performance.now() }));
    return () => window.cancelAnimationFrame(frame);
  }, [waveform]);

  const selectedIndex = selectedSound ? rows.findIndex((row) => row.id === selectedSound.id) : -1;
  useNeighbourWaveformPrefetch(active && !importRunning && (waveform !== null || waveformQuery.isError), rows, selectedIndex);

  // Options of the heard variant.
  const [mono, setMono] = useState(false);
  const [reverseSoundId, setReverseSoundId] = useState<string | null>(null);
  const reverse = selectedSound !== null && reverseSoundId === selectedSound.id;
  useEffect(() => {
    if (reverseSoundId !== null && reverseSoundId !== selectedSound?.id) setReverseSoundId(null);
  }, [selectedSound?.id, reverseSoundId]);
  const reverseQuery = useReversePreview(numericId, reverse);
  useEffect(() => {
    if (reverse && reverseQuery.isError) {
      setReverseSoundId(null);
      emitPageEvent(pageEvents.toast, { message: reverseQuery.error instanceof Error ? reverseQuery.error.message : 'Could not prepare the reversed preview.' });
    }
  }, [reverse, reverseQuery.isError, reverseQuery.error]);

  // Channels: lanes of the displayed waveform, the user's choice per scope key, the lock.
  const channelCount = waveform?.channelCount ?? (Number(selectedSound?.channels) || 0);
  const lanes = useMemo(
    () => buildChannelLanes(waveform?.channels, waveform?.peaks, channelCount, selectedSound?.audioLayout ?? null),
    [waveform, channelCount, selectedSound?.audioLayout],
  );
  const scopeKey = `${selectedSound?.id ?? ''}|${laneKey(lanes)}`;
  const [userChoice, setUserChoice] = useState<{ key: string; ids: Set<string> } | null>(null);
  const [captured, setCaptured] = useState<CapturedChannelSelection | null>(null);
  const channelLock = captured !== null;
  const chosenLaneIds = useMemo<ReadonlySet<string>>(() => {
    if (captured) return new Set(restoreChannelSelection(lanes, captured).map((lane) => lane.id));
    if (userChoice && userChoice.key === scopeKey) return userChoice.ids;
    return new Set(lanes.map((lane) => lane.id));
  }, [captured, lanes, userChoice, scopeKey]);
  const toggleLane = useCallback(
    (laneId: string) => {
      if (captured) return;
      const next = new Set(chosenLaneIds);
      if (next.has(laneId)) {
        if (next.size <= 1) return;
        next.delete(laneId);
      } else next.add(laneId);
      setUserChoice({ key: scopeKey, ids: next });
    },
    [captured, chosenLaneIds, scopeKey],
  );
  const toggleChannelLock = useCallback(() => {
    if (captured) {
      setUserChoice({ key: scopeKey, ids: new Set(chosenLaneIds) });
      setCaptured(null);
    } else setCaptured(captureChannelSelection(lanes, chosenLaneIds));
  }, [captured, scopeKey, chosenLaneIds, lanes]);
  const chosenLanes = lanes.filter((lane) => chosenLaneIds.has(lane.id));
  const subset = chosenLanes.length > 0 && chosenLanes.length < lanes.length;
  const channelPreviewEnabled = mono || subset;
  const fullSoundVariantEnabled = channelPreviewEnabled || reverse;
  const channelIndices = useMemo(() => (subset ? chosenLanes.map((lane) => lane.index) : []), [subset, chosenLanes]);
  const channelKey = channelIndices.join(',');

  // The target: the file, or its reversed rendering; the duration from the waveform, else the row.
  const durationSeconds = waveform && waveform.duration > 0 ? waveform.duration : (selectedSound?.durationSeconds ?? 0);
  const path = selectedSound ? (reverse ? (reverseQuery.data?.path ?? null) : selectedSound.path || null) : null;
  const pendingReverseRef = useRef<PendingReverse | null>(null);
  useEffect(() => {
    controller.setTarget({ assetId: selectedSound?.id ?? null, path, durationSeconds });
    const pending = pendingReverseRef.current;
    if (!pending || pending.assetId !== selectedSound?.id || pending.reverse !== reverse || path === null || !(durationSeconds > 0)) return;
    pendingReverseRef.current = null;
    controller.setSelection(pending.selection);
    const range = pending.selection ? selectionToSeconds(pending.selection, durationSeconds) : null;
    if (pending.wasPlaying) controller.restartAt(pending.position);
    else controller.seekPercent((pending.position / durationSeconds) * 100, false);
    if (range) controller.setSelection(pending.selection);
  }, [controller, selectedSound?.id, path, durationSeconds, reverse]);
  useEffect(() => {
    controller.setOutput({ channels: channelKey === '' ? [] : channelKey.split(',').map(Number), mono });
  }, [controller, channelKey, mono]);

  // Speed and volume.
  const [speed, setSpeed] = useState(50);
  const [volume, setVolumeState] = useState(() => readPreviewVolume('sounds'));
  const commitSpeed = useCallback((value: number) => controller.commitRate(speedToPlaybackRate(value)), [controller]);
  const setVolume = useCallback((value: number) => {
    setVolumeState(value);
    writePreviewVolume('sounds', value);
  }, []);
  const commitVolume = useCallback((value: number) => controller.commitVolume(value / 100), [controller]);
  useEffect(() => {
    controller.commitVolume(readPreviewVolume('sounds') / 100);
  }, [controller]);

  // Module activity, suspend events and unmounting.
  useEffect(() => controller.setModuleActive(active), [controller, active]);
  useEffect(() => listenPageEvent(pageEvents.suspendAudioPreview, () => controller.suspend()), [controller]);
  useEffect(() => () => controller.suspend(), [controller]);

  // Auto-play: the queued sound plays once it is the selected one and has a path.
  const [queued, setQueued] = useState<string | null>(null);
  useEffect(() => {
    if (queued === null || queued !== selectedSound?.id || !path || !(durationSeconds > 0)) return;
    setQueued(null);
    controller.playFromStart();
  }, [controller, queued, selectedSound?.id, path, durationSeconds]);

  // The playhead and its time text.
  const [timeText, setTimeText] = useState('0:00.0');
  const lastTextAtRef = useRef(0);
  useEffect(() => {
    const place = () => {
      const position = controller.position();
      const percent = durationSeconds > 0 ? Math.min(100, Math.max(0, (position / durationSeconds) * 100)) : 0;
      playheadRef.current?.style.setProperty(playheadVariable, `${percent}%`);
      const now = performance.now();
      if (now - lastTextAtRef.current >= timeTextRefreshMs) {
        lastTextAtRef.current = now;
        setTimeText(formatClock(position));
      }
    };
    place();
    lastTextAtRef.current = 0;
    place();
    if (!state.clock.playing && state.phase !== 'starting') return;
    let frame = 0;
    const tick = () => {
      place();
      frame = window.requestAnimationFrame(tick);
    };
    frame = window.requestAnimationFrame(tick);
    return () => window.cancelAnimationFrame(frame);
  }, [controller, state.clock, state.phase, durationSeconds]);

  // The transport's commands.
  const toggleReverse = () => {
    if (!selectedSound) return;
    const next = !reverse;
    const position = Math.min(controller.position(), durationSeconds || Number.POSITIVE_INFINITY);
    const wasPlaying = state.phase === 'starting' || state.phase === 'playing';
    pendingReverseRef.current = { assetId: selectedSound.id, reverse: next, position, anchor: state.anchor, selection: state.selection, wasPlaying };
    if (wasPlaying) controller.stop();
    if (next && reverseQuery.isError) void reverseQuery.refetch();
    setReverseSoundId(next ? selectedSound.id : null);
  };
  useCommandHandler('sounds.preview.playPause', { run: () => controller.playPause(), active: () => active, enabled: () => controller.canPlay() });
  useCommandHandler('sounds.preview.toggleReverse', { run: toggleReverse, active: () => active, enabled: () => selectedSound !== null });
  useCommandHandler('sounds.preview.toggleMono', { run: () => setMono((value) => !value), active: () => active, enabled: () => selectedSound !== null });

  const selectionSeconds = isValidTimeRange(state.selection) ? selectionToSeconds(state.selection, durationSeconds) : null;
  const soundSelectionTransferRequest: SelectionTransferRequest | null =
    selectedSound && numericId !== null && selectionSeconds
      ? {
          assetId: numericId,
          startSeconds: selectionSeconds.startSeconds,
          endSeconds: selectionSeconds.endSeconds,
          channels: channelPreviewEnabled ? chosenLanes.map((lane) => lane.index) : [],
          channelRoles: channelPreviewEnabled ? chosenLanes.map((lane) => lane.role) : [],
          mono,
          reverse,
        }
      : null;

  return {
    state,
    controller,
    clockElementRef,
    playheadRef,
    timeText,
    durationSeconds,
    durationText: formatClock(durationSeconds),
    waveform,
    waveformLoading: numericId !== null && waveform === null && !waveformQuery.isError,
    waveformError: waveform === null && waveformQuery.isError,
    lanes,
    chosenLaneIds,
    channelLock,
    toggleChannelLock,
    toggleLane,
    channelPreviewEnabled,
    fullSoundVariantEnabled,
    mono,
    reverse,
    speed,
    setSpeed,
    commitSpeed,
    volume,
    setVolume,
    commitVolume,
    soundSelectionTransferRequest,
    queueAutoPlay: setQueued,
  };
}
