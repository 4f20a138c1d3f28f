// The waveform panel of the sound library: ruler, channel lanes with the audible-region overlay,
// the selection with its transfer handle, the playhead, the artwork, and the transport row below.
import { useMemo, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useCommandHandler, useCommandSystem } from '../../../design-shell/commands/CommandProvider';
import { adjacentAudibleRegion, audibleRegionAt, dbToGain, detectAudibleRegions, reversePeaksInRegions, waveformSvgPath, type Selection } from '../../../design-shell/sound';
import type { TransferPhase } from '../../../design-shell/transfer/useDawTransfer';
import {
  beginWaveformSelection,
  readPlayheadPercent,
  scrollToZoomAnchor,
  SelectionTransferControl,
  WaveformSlider,
  WaveformTimeRuler,
  WaveSelection,
  type ChannelLane,
  type SelectionTransfer,
} from '../../../design-shell/waveformView';
import { useLang } from '../../../desktopShell';
import './WaveformActivityView.css';

export const defaultWaveHeight = 96;
export const minWaveHeight = 48;
export const maxWaveHeight = 220;
export const defaultSilenceThresholdDb = -46;
const maxZoom = 6;
const zoomStep = 0.1;
const hoverTolerancePx = 8;

export interface WaveformActivityViewProps {
  active: boolean;
  name: string;
  artwork: ReactNode;
  timeText: string;
  durationText: string;
  playing: boolean;
  /** The transport's phase, shown on the play button for tests and tools. */
  phase: string;
  playheadRef: React.MutableRefObject<HTMLDivElement | null>;
  lanes: ChannelLane[];
  chosenLaneIds: ReadonlySet<string>;
  channelLock: boolean;
  loading: boolean;
  error: boolean;
  durationSeconds: number;
  selection: Selection | null;
  loop: boolean;
  reverse: boolean;
  transfer: { phase: TransferPhase; onSpot: () => void; handle: SelectionTransfer } | null;
  selectionSeconds: number;
  /** The stop button (play runs `sounds.preview.playPause`). */
  onStop: () => void;
  onSeek: (percent: number, withAudio: boolean) => void;
  onSelectionChange: (selection: Selection | null) => void;
  onSelectionCommit: (selection: Selection | null) => void;
  /** What `sounds.preview.toggleLoop` does; the loop button runs the command. */
  onToggleLoop: () => void;
  /** What the skip commands do; the skip buttons run the commands. */
  onSkip: (seconds: number) => void;
  onToggleLane: (laneId: string) => void;
  onToggleLock: () => void;
}

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);

export function WaveformActivityView(props: WaveformActivityViewProps) {
  const { lang } = useLang();
  const zh = lang === 'zh';
  // The transport's buttons run their commands, so that a command's condition governs its button too.
  const { executeCommand } = useCommandSystem();
  const run = (id: string) => () => void executeCommand(id);
  const { active, lanes, chosenLaneIds, durationSeconds, selection, reverse, playheadRef } = props;
  const [height, setHeight] = useState(defaultWaveHeight);
  const [amplitude, setAmplitude] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [activityOn, setActivityOn] = useState(true);
  const [thresholdDb, setThresholdDb] = useState(defaultSilenceThresholdDb);
  const [hoverPercent, setHoverPercent] = useState<number | null>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const waveRef = useRef<HTMLDivElement>(null);

  const shown = useMemo(() => {
    const chosen = lanes.filter((lane) => chosenLaneIds.has(lane.id));
    return chosen.length > 0 ? chosen : lanes;
  }, [lanes, chosenLaneIds]);
  const hasData = shown.some((lane) => lane.peaks.length > 0);
  const regions = useMemo(() => {
    const enter = dbToGain(thresholdDb);
    return detectAudibleRegions({
      channels: shown.map((lane) => lane.peaks),
      duration: durationSeconds,
      enterThreshold: enter,
      exitThreshold: 0.6 * enter,
      minimumSilenceSeconds: 0.2,
      minimumSoundSeconds: 0.03,
    });
  }, [shown, durationSeconds, thresholdDb]);
  const soundRegions = regions.filter((region) => region.kind === 'sound');

  const paths = useMemo(() => {
    const band = 100 / Math.max(1, shown.length);
    return shown.map((lane, index) => {
      const peaks = reverse ? reversePeaksInRegions(lane.peaks, regions) : lane.peaks;
      const centre = band * index + band / 2;
      return { id: lane.id, d: waveformSvgPath(peaks, centre, Math.max(5, 0.42 * band) * amplitude), centre, divider: index > 0 ? band * index : null };
    });
  }, [shown, reverse, regions, amplitude]);

  // Zoom, kept anchored at the playhead.
  const changeZoom = (delta: number) => {
    const scroller = scrollerRef.current;
    const percent = readPlayheadPercent(playheadRef.current);
    const anchorPx = scroller ? (percent / 100) * scroller.clientWidth * zoom - scroller.scrollLeft : 0;
    const next = Math.round(clamp(zoom + delta, 1, maxZoom) * 100) / 100;
    setZoom(next);
    window.requestAnimationFrame(() => {
      if (scrollerRef.current) scrollToZoomAnchor(scrollerRef.current, next, percent, anchorPx);
    });
  };

  // Regions by keyboard.
  const playheadPercent = () => readPlayheadPercent(playheadRef.current);
  const jumpToRegion = (direction: number) => {
    const region = adjacentAudibleRegion(regions, playheadPercent(), direction);
    if (!region) return;
    props.onSelectionCommit(null);
    props.onSeek(region.startPercent, true);
  };
  const hoveredRegion = () => {
    const width = waveRef.current?.getBoundingClientRect().width ?? 0;
    if (hoverPercent === null || !(width > 0)) return null;
    return audibleRegionAt(regions, hoverPercent, (hoverTolerancePx / width) * 100);
  };
  const isActive = () => active;
  useCommandHandler('sounds.activity.previous', { run: () => jumpToRegion(-1), active: isActive, enabled: () => adjacentAudibleRegion(regions, playheadPercent(), -1) !== null });
  useCommandHandler('sounds.activity.next', { run: () => jumpToRegion(1), active: isActive, enabled: () => adjacentAudibleRegion(regions, playheadPercent(), 1) !== null });
  useCommandHandler('sounds.activity.selectHovered', {
    run: () => {
      const region = hoveredRegion();
      if (!region) return;
      props.onSelectionChange({ start: region.startPercent, end: region.endPercent });
      props.onSelectionCommit({ start: region.startPercent, end: region.endPercent });
      props.onSeek(region.startPercent, true);
    },
    active: isActive,
    enabled: () => hoveredRegion() !== null,
  });
  useCommandHandler('sounds.activity.toggle', { run: () => setActivityOn((on) => !on), active: isActive });
  useCommandHandler('sounds.preview.skipBackward', { run: () => props.onSkip(-5), active: isActive, enabled: () => durationSeconds > 0 });
  useCommandHandler('sounds.preview.skipForward', { run: () => props.onSkip(5), active: isActive, enabled: () => durationSeconds > 0 });
  useCommandHandler('sounds.preview.toggleLoop', { run: props.onToggleLoop, active: isActive });
  useCommandHandler('sounds.waveform.stretchIncrease', { run: () => changeZoom(zoomStep), active: isActive });
  useCommandHandler('sounds.waveform.stretchDecrease', { run: () => changeZoom(-zoomStep), active: isActive });

  // Height and amplitude drags.
  const startHeightDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const startY = event.clientY;
    const startHeight = height;
    const move = (e: PointerEvent) => setHeight(clamp(Math.round(startHeight - (e.clientY - startY)), minWaveHeight, maxWaveHeight));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const startAmplitudeDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const rect = event.currentTarget.getBoundingClientRect();
    const apply = (y: number) => {
      const share = rect.height > 0 ? clamp((rect.bottom - y) / rect.height, 0, 1) : 0;
      setAmplitude(0.3 + 2.7 * share);
    };
    apply(event.clientY);
    const move = (e: PointerEvent) => apply(e.clientY);
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const onWavePointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!hasData) return;
    // React hands the native event with the root as its current target: pass the wave itself.
    const { button, isPrimary, pointerId, clientX, currentTarget } = event;
    beginWaveformSelection({ button, isPrimary, pointerId, clientX, currentTarget }, selection, {
      setSelection: props.onSelectionChange,
      commitSelection: props.onSelectionCommit,
      movePlayhead: props.onSeek,
    });
  };
  const onWavePointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    setHoverPercent(rect.width > 0 ? clamp(((event.clientX - rect.left) / rect.width) * 100, 0, 100) : null);
  };

  const outlineOpacity = hasData ? 0.72 : props.loading ? 0.3 : 0;
  const regionsTitle = `${soundRegions.length} audible region(s)`;
  return (
    <div className="sound-waveform-card" style={{ ['--wave-height' as string]: `${height}px` }}>
      <div className="sound-waveform-resize" title="拖动调整波形高度" onPointerDown={startHeightDrag} />
      <div className="sound-waveform-main">
        <div
          className="sound-waveform-amplitude"
          role="slider"
          aria-label="Scale waveform amplitude"
          aria-valuemin={0.3}
          aria-valuemax={3}
          aria-valuenow={Math.round(amplitude * 100) / 100}
          title="Drag to scale waveform amplitude"
          style={{ height: `${Math.round(height * 0.78)}px` }}
          onPointerDown={startAmplitudeDrag}
        />
        <div className="sound-waveform-viewport" ref={scrollerRef} data-zoom={zoom}>
          <div className="sound-waveform-content" style={{ width: `${zoom * 100}%` }}>
            <WaveformTimeRuler durationSeconds={durationSeconds} />
            <div
              className="sound-waveform-wave"
              ref={waveRef}
              data-has-data={hasData ? 'true' : 'false'}
              onPointerDown={onWavePointerDown}
              onPointerMove={onWavePointerMove}
              onPointerLeave={() => setHoverPercent(null)}
            >
              <svg className="sound-waveform-svg" viewBox="0 0 1000 100" preserveAspectRatio="none" aria-hidden="true" style={{ opacity: outlineOpacity }}>
                {paths.map((path) => (
                  <g key={path.id} className="wave-lane">
                    {path.divider !== null ? <line className="wave-lane-divider" x1={0} x2={1000} y1={path.divider} y2={path.divider} /> : null}
                    <line className="wave-lane-midline" x1={0} x2={1000} y1={path.centre} y2={path.centre} />
                    <path className="wave-lane-outline" d={path.d} />
                  </g>
                ))}
              </svg>
              {activityOn
                ? regions
                    .filter((region) => region.kind === 'silence')
                    .map((region) => (
                      <div key={`${region.startPercent}`} className="wave-silence-region" style={{ left: `${region.startPercent}%`, width: `${region.endPercent - region.startPercent}%` }} />
                    ))
                : null}
              {selection ? (
                <WaveSelection
                  selection={selection}
                  onChange={props.onSelectionChange}
                  onCommit={props.onSelectionCommit}
                  handleTitles={{
                    start: zh ? '拖动调整选区起点；按住后拖动拉伸波形' : 'Drag to adjust selection start; hold, then drag to stretch waveform',
                    end: zh ? '拖动调整选区终点；按住后拖动拉伸波形' : 'Drag to adjust selection end; hold, then drag to stretch waveform',
                  }}
                  stretch={{ value: zoom, max: maxZoom, onChange: setZoom, onCommit: setZoom }}
                  transfer={props.transfer ? { ...props.transfer.handle, title: zh ? '拖动此手柄到 REAPER；按 Enter 可直接 Spot' : 'Drag this handle to REAPER; press Enter to spot the clip' } : null}
                />
              ) : null}
              <div className="sound-waveform-playhead" ref={playheadRef} />
              {!hasData && props.loading ? <div className="sound-waveform-status">{zh ? '正在加载波形…' : 'Loading waveform…'}</div> : null}
              {!hasData && props.error ? (
                <div className="sound-waveform-status" role="alert">
                  {zh ? '波形加载失败，请重新选择重试' : 'Waveform unavailable; select the sound again to retry'}
                </div>
              ) : null}
            </div>
          </div>
        </div>
        <div className="sound-waveform-artwork">{props.artwork}</div>
      </div>
      <div className="sound-transport-row">
        {lanes.map((lane) => (
          <button key={lane.id} type="button" className="sound-lane-chip" aria-pressed={chosenLaneIds.has(lane.id)} onClick={() => props.onToggleLane(lane.id)}>
            {lane.label}
          </button>
        ))}
        {lanes.length > 0 ? (
          <button type="button" className="sound-lane-lock" aria-pressed={props.channelLock} title="Lock channels" aria-label="Lock channels" onClick={props.onToggleLock}>
            ⌧
          </button>
        ) : null}
        {props.transfer ? <SelectionTransferControl durationSeconds={props.selectionSeconds} phase={props.transfer.phase} onSpot={props.transfer.onSpot} /> : null}
        <button type="button" className="sound-activity-toggle" aria-pressed={activityOn} title={regionsTitle} onClick={run('sounds.activity.toggle')}>
          {zh ? '有声区' : 'Activity'}
        </button>
        {activityOn ? (
          <span className="sound-activity-threshold">
            <WaveformSlider
              value={thresholdDb}
              defaultValue={defaultSilenceThresholdDb}
              min={-80}
              max={-24}
              step={1}
              label={zh ? '静音检测阈值' : 'Silence detection threshold'}
              onChange={setThresholdDb}
              onCommit={setThresholdDb}
            />
            <span className="sound-activity-value">{`${thresholdDb} dB`}</span>
          </span>
        ) : null}
        <span className="sound-play-group">
          <button type="button" className="sound-play-button" aria-label="Play" title="Play" aria-pressed={props.playing} data-phase={props.phase} onClick={run('sounds.preview.playPause')}>
            {props.playing ? '❚❚' : '▶'}
          </button>
          <button type="button" aria-label="Stop" title="Stop" onClick={props.onStop}>
            ■
          </button>
          <button type="button" className="sound-loop-button" aria-label="Loop" title="Loop" aria-pressed={props.loop} onClick={run('sounds.preview.toggleLoop')}>
            ⟲
          </button>
          <button type="button" aria-label="Rewind 5 seconds" title="Rewind 5 seconds" onClick={run('sounds.preview.skipBackward')}>
            «
          </button>
          <button type="button" aria-label="Fast forward 5 seconds" title="Fast forward 5 seconds" onClick={run('sounds.preview.skipForward')}>
            »
          </button>
          <span className="sound-time-text">
            <span className="sound-time-current">{props.timeText}</span>
            {' / '}
            <span className="sound-time-duration">{props.durationText}</span>
          </span>
        </span>
      </div>
    </div>
  );
}
