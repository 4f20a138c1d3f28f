// The preview player's state: plays the selected project's preview audio through the sidecar's
// player as the owner "projects", follows its status, and keeps the waveform view's settings,
// selection and channel choice. Every command takes a new command id; older answers are dropped.
import { useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { useCommandHandler } from '../../design-shell/commands/CommandProvider';
import {
  adjacentAudibleRegion,
  applyPreviewStatus,
  previewStatusFailure,
  audibleRegionAt,
  configurePreview,
  dbToGain,
  detectAudibleRegions,
  fetchPreviewStatus,
  nextPreviewCommandId,
  playPreview,
  polledStatusOutcome,
  previewAnswerOutcome,
  previewClockPosition,
  previewCuePosition,
  previewStartFromCue,
  previewStartFromPosition,
  readPreviewVolume,
  stopPreview,
  waveformPointsForDuration,
  writePreviewVolume,
  type AudioPreviewStatus,
  type PreviewClock,
  type PreviewPlayRange,
  type Selection,
} from '../../design-shell/sound';
import { buildChannelLanes, formatClock, playheadVariable, type ChannelLane } from '../../design-shell/waveformView';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../desktopShell';
import { hasProjectPreview, projectPreviewVersion } from './projectEntry';
import { useProjectWaveform } from './projectLibraryQueries';
import type { ProjectEntry } from './projectLibraryTypes';
import {
  chosenChannels,
  chosenLaneIds,
  clampStretch,
  emptyChannelChoice,
  projectSelectionOutputs,
  toggleChannelLock,
  toggleLaneChoice,
  volumeGainToSend,
  type ChannelChoice,
  type PlayerPhase,
} from './projectPlayerRules';

const owner = 'projects';
export const statusPollMs = 350;
export const skipSeconds = 5;
const timeTextMs = 120;
const playerWaveformPoints = 7200;
const hoverTolerancePx = 8;

export interface ProjectTransportPlayerInput {
  active: boolean;
  selectedProject: ProjectEntry | null;
  selectedProjectRef: MutableRefObject<ProjectEntry | null>;
}

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });
const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message.trim() ? error.message : fallback);
const stoppedClock = (position: number, loop: boolean): PreviewClock => ({ playing: false, position, rangeStart: 0, rangeEnd: 0, rate: 1, loop, syncedAt: Date.now() });

export function useProjectTransportPlayer({ active, selectedProject }: ProjectTransportPlayerInput) {
  const project = selectedProject;
  const withPreview = hasProjectPreview(project);
  const previewPath = withPreview && project ? project.previewAudioPath : '';
  const points = Math.max(playerWaveformPoints, waveformPointsForDuration(project?.previewDuration ?? 0));
  const waveform = useProjectWaveform(previewPath, points, project ? projectPreviewVersion(project) : '', withPreview);
  const waveData = previewPath ? waveform.data : undefined;
  const duration = waveData?.duration || project?.previewDuration || 0;
  const lanes = useMemo<ChannelLane[]>(() => (waveData ? buildChannelLanes(waveData.channels, waveData.peaks, waveData.channelCount) : []), [waveData]);

  const [volume, setVolume] = useState(() => readPreviewVolume(owner));
  const [playing, setPlaying] = useState(false);
  const [loop, setLoop] = useState(false);
  const [phase, setPhaseState] = useState<PlayerPhase>('stopped');
  const [selection, setSelection] = useState<Selection | null>(null);
  const [choice, setChoice] = useState<ChannelChoice>(emptyChannelChoice);
  const [waveHeight, setWaveHeight] = useState(96);
  const [amplitude, setAmplitude] = useState(1);
  const [stretch, setStretchState] = useState(1);
  // The view records where the playhead sits in its viewport before every stretch change, so the
  // change keeps it there; the commands change the stretch through the same step.
  const beforeStretch = useRef<() => void>(() => undefined);
  const changeStretch = (next: (current: number) => number) => {
    beforeStretch.current();
    setStretchState((current) => clampStretch(next(current)));
  };
  const [activityShown, setActivityShown] = useState(true);
  const [threshold, setThreshold] = useState(-46);
  const [timeText, setTimeText] = useState('00:00.00');

  const slot = useRef({ current: 0 });
  const phaseRef = useRef<PlayerPhase>('stopped');
  const playingRef = useRef(false);
  const clock = useRef<PreviewClock>(stoppedClock(0, false));
  const cue = useRef(0);
  const lastGain = useRef<number | null>(null);
  const activeRef = useRef(active);
  activeRef.current = active;
  const waveContent = useRef<HTMLDivElement | null>(null);
  const playheadPercent = useRef(0);
  const hoverPercent = useRef<number | null>(null);
  const loopRef = useRef(loop);
  loopRef.current = loop;
  const volumeRef = useRef(volume);
  volumeRef.current = volume;
  const selectionRef = useRef(selection);
  selectionRef.current = selection;
  const durationRef = useRef(duration);
  durationRef.current = duration;

  const projectId = project?.id ?? null;
  const chosenIds = useMemo(() => chosenLaneIds(choice, projectId, lanes), [choice, projectId, lanes]);
  const channels = useMemo(() => chosenChannels(lanes, chosenIds), [lanes, chosenIds]);
  const channelsRef = useRef(channels);
  channelsRef.current = channels;
  const drawnLanes = useMemo(() => lanes.filter((lane) => chosenIds.includes(lane.id)), [lanes, chosenIds]);

  const setPhase = useCallback((next: PlayerPhase) => {
    phaseRef.current = next;
    setPhaseState(next);
  }, []);
  const setPlayingFlag = useCallback((next: boolean) => {
    playingRef.current = next;
    setPlaying(next);
  }, []);

  const movePlayhead = useCallback((seconds: number) => {
    const d = durationRef.current;
    const percent = d > 0 ? Math.min(100, Math.max(0, (seconds / d) * 100)) : 0;
    playheadPercent.current = percent;
    waveContent.current?.style.setProperty(playheadVariable, `${percent}%`);
    setTimeText(formatClock(seconds));
  }, []);

  const apply = useCallback(
    (status: AudioPreviewStatus, options: { preservePosition?: boolean; preserveCue?: boolean } = {}) => {
      const next = applyPreviewStatus({ clock: clock.current, cue: cue.current, phase: phaseRef.current, playing: playingRef.current }, status, options);
      clock.current = next.clock ?? stoppedClock(cue.current, loopRef.current);
      cue.current = next.cue;
      setPhase(next.phase);
      setPlayingFlag(next.playing);
      const failure = previewStatusFailure(status, 'Failed to play project preview.');
      if (failure !== null) toast(failure);
    },
    [setPhase, setPlayingFlag],
  );

  const stopLocally = useCallback(() => {
    const position = previewClockPosition(clock.current);
    clock.current = { ...clock.current, playing: false, position, syncedAt: Date.now() };
    setPhase('stopped');
    setPlayingFlag(false);
  }, [setPhase, setPlayingFlag]);

  const sendPlay = useCallback(
    (range: PreviewPlayRange, loopOn: boolean = loopRef.current) => {
      const path = previewPath;
      if (!path) return;
      const id = nextPreviewCommandId(slot.current);
      const end = range.end > range.start ? range.end : null;
      const gain = Math.min(1, Math.max(0, volumeRef.current / 100));
      lastGain.current = gain;
      setPhase('starting');
      clock.current = { playing: false, position: range.start, rangeStart: range.rangeStart, rangeEnd: end ?? 0, rate: 1, loop: loopOn, syncedAt: Date.now() };
      movePlayhead(range.start);
      setPlayingFlag(true);
      playPreview({
        owner,
        path,
        startSeconds: range.start,
        rangeStartSeconds: range.rangeStart,
        endSeconds: end,
        volumeGain: gain,
        loop: loopOn,
        channels: channelsRef.current,
        commandId: id,
      })
        .then((status) => {
          const outcome = previewAnswerOutcome(owner, slot.current, id, status, activeRef.current);
          if (outcome === 'apply') apply(status);
          else if (outcome === 'taken-over') stopLocally();
        })
        .catch((error: unknown) => {
          if (slot.current.current !== id || !activeRef.current) return;
          stopPreview(owner, nextPreviewCommandId(slot.current)).catch(() => undefined);
          setPhase('stopped');
          setPlayingFlag(false);
          toast(messageOf(error, 'Failed to play project preview.'));
        });
    },
    [previewPath, apply, movePlayhead, setPhase, setPlayingFlag, stopLocally],
  );

  const isActivePlayback = () => phaseRef.current === 'starting' || phaseRef.current === 'playing';
  const currentPosition = () => (playingRef.current ? previewClockPosition(clock.current) : cue.current);

  const stop = useCallback(() => {
    const id = nextPreviewCommandId(slot.current);
    stopPreview(owner, id)
      .then((status) => {
        if (previewAnswerOutcome(owner, slot.current, id, status) === 'apply') apply(status, { preserveCue: true });
      })
      .catch(() => undefined);
    cue.current = previewCuePosition(durationRef.current, selectionRef.current, cue.current);
    clock.current = stoppedClock(cue.current, loopRef.current);
    movePlayhead(cue.current);
    setPhase('stopped');
    setPlayingFlag(false);
  }, [apply, movePlayhead, setPhase, setPlayingFlag]);

  const playPause = useCallback(() => {
    if (!previewPath) return;
    if (isActivePlayback()) {
      stop();
      return;
    }
    sendPlay(previewStartFromCue(durationRef.current, selectionRef.current, cue.current));
  }, [previewPath, sendPlay, stop]);

  /** Stops active playback without touching selection or cue (leaving, suspending, project change). */
  const halt = useCallback(() => {
    if (isActivePlayback()) stopPreview(owner, nextPreviewCommandId(slot.current)).catch(() => undefined);
    else nextPreviewCommandId(slot.current);
    stopLocally();
  }, [stopLocally]);

  const seek = useCallback(
    (percent: number) => {
      const d = durationRef.current;
      const p = Math.min(100, Math.max(0, Number.isFinite(percent) ? percent : 0));
      let seconds = (p / 100) * d;
      const sel = selectionRef.current;
      if (sel) seconds = Math.min(Math.max(seconds, (sel.start / 100) * d), (sel.end / 100) * d);
      cue.current = seconds;
      movePlayhead(seconds);
      if (isActivePlayback()) sendPlay(previewStartFromCue(d, sel, seconds));
      else {
        nextPreviewCommandId(slot.current);
        clock.current = stoppedClock(seconds, loopRef.current);
      }
    },
    [movePlayhead, sendPlay],
  );

  const skip = useCallback(
    (delta: number) => {
      const d = durationRef.current;
      if (!(d > 0)) return;
      seek(((currentPosition() + delta) / d) * 100);
    },
    [seek],
  );

  const toggleLoop = useCallback(() => {
    const next = !loopRef.current;
    loopRef.current = next;
    setLoop(next);
    const position = previewClockPosition(clock.current);
    clock.current = { ...clock.current, position, loop: next, syncedAt: Date.now() };
    if (phaseRef.current === 'starting') sendPlay(previewStartFromPosition(durationRef.current, selectionRef.current, position), next);
    else if (phaseRef.current === 'playing') {
      const id = nextPreviewCommandId(slot.current);
      configurePreview(owner, { commandId: id, loop: next })
        .then((status) => {
          if (previewAnswerOutcome(owner, slot.current, id, status) === 'apply') apply(status, { preservePosition: true });
        })
        .catch(() => undefined);
    }
  }, [apply, sendPlay]);

  const changeVolume = useCallback((value: number) => {
    volumeRef.current = value;
    setVolume(value);
    writePreviewVolume(owner, value);
  }, []);

  const commitVolume = useCallback(
    (value: number) => {
      changeVolume(value);
      const gain = volumeGainToSend(value, lastGain.current, phaseRef.current);
      if (gain === null) return;
      if (phaseRef.current === 'starting') {
        sendPlay(previewStartFromPosition(durationRef.current, selectionRef.current, previewClockPosition(clock.current)));
        return;
      }
      lastGain.current = gain;
      const id = nextPreviewCommandId(slot.current);
      configurePreview(owner, { commandId: id, volumeGain: gain })
        .then((status) => {
          if (previewAnswerOutcome(owner, slot.current, id, status) === 'apply') apply(status, { preservePosition: true });
        })
        .catch(() => {
          lastGain.current = null;
        });
    },
    [apply, changeVolume, sendPlay],
  );

  // A changed channel choice for the same project reaches the playing audio.
  const channelKey = channels.join(',');
  const channelProject = useRef({ projectId, channelKey });
  useEffect(() => {
    const last = channelProject.current;
    channelProject.current = { projectId, channelKey };
    if (last.projectId !== projectId || last.channelKey === channelKey) return;
    if (phaseRef.current === 'starting') sendPlay(previewStartFromPosition(durationRef.current, selectionRef.current, previewClockPosition(clock.current)));
    else if (phaseRef.current === 'playing') {
      const id = nextPreviewCommandId(slot.current);
      configurePreview(owner, { commandId: id, channels: channelsRef.current })
        .then((status) => {
          if (previewAnswerOutcome(owner, slot.current, id, status) === 'apply') apply(status, { preservePosition: true });
        })
        .catch((error: unknown) => toast(messageOf(error, 'Could not switch preview channels.')));
    }
  }, [projectId, channelKey, apply, sendPlay]);

  // The status poll while the playing flag is set.
  useEffect(() => {
    if (!playing) return;
    let cancelled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ask = () => {
      const idAtStart = slot.current.current;
      fetchPreviewStatus()
        .then((status) => {
          if (cancelled) return;
          const outcome = polledStatusOutcome(owner, slot.current, idAtStart, status, phaseRef.current);
          if (outcome === 'taken-over') stopLocally();
          else if (outcome === 'apply') {
            apply(status, { preservePosition: status.state === 'playing' });
            if (!status.playing) movePlayhead(status.position);
          }
        })
        .catch(() => {
          if (!cancelled) stopLocally();
        })
        .finally(() => {
          if (!cancelled && playingRef.current) timer = setTimeout(ask, statusPollMs);
        });
    };
    ask();
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [playing, apply, movePlayhead, stopLocally]);

  // The playhead follows the clock on every frame while playing.
  useEffect(() => {
    if (!playing) return;
    let frame = 0;
    let lastText = 0;
    const tick = (now: number) => {
      const d = durationRef.current;
      const position = previewClockPosition(clock.current);
      const percent = d > 0 ? Math.min(100, Math.max(0, (position / d) * 100)) : 0;
      playheadPercent.current = percent;
      waveContent.current?.style.setProperty(playheadVariable, `${percent}%`);
      if (now - lastText >= timeTextMs) {
        lastText = now;
        setTimeText(formatClock(position));
      }
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [playing]);

  // A new project or preview starts from the beginning with no selection.
  const previewKey = project ? `${project.id}\n${project.previewAudioPath}\n${project.previewExportedAt}\n${project.previewManifestPath}` : '';
  const lastPreviewKey = useRef(previewKey);
  useEffect(() => {
    if (lastPreviewKey.current === previewKey) return;
    lastPreviewKey.current = previewKey;
    halt();
    setSelection(null);
    cue.current = 0;
    clock.current = stoppedClock(0, loopRef.current);
    movePlayhead(0);
    setTimeText('00:00.00');
  }, [previewKey, halt, movePlayhead]);

  // Leaving the module or a suspend stops playback; cue and selection stay.
  useEffect(() => {
    if (!active && playingRef.current) halt();
  }, [active, halt]);
  useEffect(() => listenPageEvent(pageEvents.suspendAudioPreview, () => playingRef.current && halt()), [halt]);
  useEffect(
    () => () => {
      if (playingRef.current || phaseRef.current === 'starting') stopPreview(owner, nextPreviewCommandId(slot.current)).catch(() => undefined);
    },
    [],
  );

  const regions = useMemo(() => {
    if (!(duration > 0) || drawnLanes.length === 0) return [];
    const enter = dbToGain(threshold);
    return detectAudibleRegions({
      channels: drawnLanes.map((lane) => lane.peaks),
      duration,
      enterThreshold: enter,
      exitThreshold: enter * 0.6,
      minimumSilenceSeconds: 0.2,
      minimumSoundSeconds: 0.03,
    });
  }, [drawnLanes, duration, threshold]);
  const soundRegions = regions.filter((region) => region.kind === 'sound');

  const jumpToRegion = (direction: number) => {
    const region = adjacentAudibleRegion(regions, playheadPercent.current, direction);
    if (!region) return;
    setSelection(null);
    selectionRef.current = null;
    seek(region.startPercent);
  };
  const hoveredRegion = () => {
    const percent = hoverPercent.current;
    const width = waveContent.current?.getBoundingClientRect().width ?? 0;
    if (percent === null) return null;
    return audibleRegionAt(regions, percent, width > 0 ? (hoverTolerancePx / width) * 100 : 0);
  };
  const hasPreviewAudio = () => previewPath !== '';
  const hasRegionToward = (direction: number) => activityShown && soundRegions.some((region) => (direction > 0 ? region.startPercent > playheadPercent.current : region.startPercent < playheadPercent.current));

  useCommandHandler('projects.preview.playPause', { active, run: playPause });
  useCommandHandler('projects.preview.toggleLoop', { active, enabled: hasPreviewAudio, run: toggleLoop });
  useCommandHandler('projects.preview.skipBackward', { active, enabled: hasPreviewAudio, run: () => skip(-skipSeconds) });
  useCommandHandler('projects.preview.skipForward', { active, enabled: hasPreviewAudio, run: () => skip(skipSeconds) });
  useCommandHandler('projects.waveform.stretchIncrease', { active, run: () => changeStretch((s) => s + 0.1) });
  useCommandHandler('projects.waveform.stretchDecrease', { active, run: () => changeStretch((s) => s - 0.1) });
  useCommandHandler('projects.activity.previous', { active, enabled: () => hasRegionToward(-1), run: () => jumpToRegion(-1) });
  useCommandHandler('projects.activity.next', { active, enabled: () => hasRegionToward(1), run: () => jumpToRegion(1) });
  useCommandHandler('projects.activity.selectHovered', {
    active,
    enabled: () => activityShown && hoveredRegion() !== null,
    run: () => {
      const region = hoveredRegion();
      if (!region) return;
      const next = { start: region.startPercent, end: region.endPercent };
      setSelection(next);
      selectionRef.current = next;
      seek(region.startPercent);
    },
  });
  useCommandHandler('projects.activity.toggle', { active, run: () => setActivityShown((shown) => !shown) });

  const outputs = projectSelectionOutputs(project && previewPath ? { id: project.id, previewAudioPath: previewPath } : null, duration, selection, channels);

  return {
    ...outputs,
    project,
    previewPath,
    waveform,
    duration,
    lanes,
    chosenIds,
    drawnLanes,
    locked: choice.locked !== null,
    toggleLane: (laneId: string) => setChoice((current) => toggleLaneChoice(current, projectId, lanes, laneId)),
    toggleLock: () => setChoice((current) => toggleChannelLock(current, projectId, lanes)),
    volume,
    changeVolume,
    commitVolume,
    playing,
    phase,
    loop,
    toggleLoop,
    playPause,
    stop,
    skip,
    seek,
    selection,
    setSelection: (next: Selection | null) => {
      selectionRef.current = next;
      setSelection(next);
    },
    commitSelection: (next: Selection | null) => {
      selectionRef.current = next;
      setSelection(next);
      if (next) seek(next.start);
    },
    waveHeight,
    setWaveHeight,
    amplitude,
    setAmplitude,
    stretch,
    setStretch: (value: number) => changeStretch(() => value),
    beforeStretch,
    activityShown,
    toggleActivity: () => setActivityShown((shown) => !shown),
    threshold,
    setThreshold,
    regions,
    soundRegionCount: soundRegions.length,
    timeText,
    waveContent,
    playheadPercent,
    hoverPercent,
  };
}

export type ProjectTransportPlayerState = ReturnType<typeof useProjectTransportPlayer>;
