// The preview player's controls: export and load buttons, volume, the selection's times, the wave
// card with its lanes, playhead, selection and silence shading, and the transport row.
import { useEffect, useRef, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { waveformSvgPath } from '../../design-shell/sound';
import type { TransferPhase } from '../../design-shell/transfer';
import { beginWaveformSelection, formatClock, formatMinutesSeconds, SelectionTransferControl, WaveformSlider, WaveformTimeRuler, WaveSelection } from '../../design-shell/waveformView';
import { useLang } from '../../desktopShell';
import { amplitudeAt, clampWaveHeight, scrollAfterStretch } from './projectPlayerRules';
import type { ProjectEntry } from './projectLibraryTypes';
import type { ProjectTransportPlayerState } from './useProjectTransportPlayer';
import './ProjectTransportPlayer.css';

interface ProjectTransportPlayerProps {
  player: ProjectTransportPlayerState;
  project: ProjectEntry | null;
  exporting: boolean;
  loading: boolean;
  transferPhase: TransferPhase;
  transfer: (kind: 'drag' | 'spot') => void;
}

const maxPathPoints = 7200;

export function ProjectTransportPlayer({ player, project, exporting, loading, transferPhase, transfer }: ProjectTransportPlayerProps) {
  const { t, lang } = useLang();
  const { executeCommand } = useCommandSystem();
  const viewport = useRef<HTMLDivElement>(null);
  const lastStretch = useRef(player.stretch);
  const anchorOffset = useRef(0);

  // The playhead keeps its place in the viewport when the stretch changes.
  useEffect(() => {
    const scroller = viewport.current;
    if (!scroller || lastStretch.current === player.stretch) return;
    lastStretch.current = player.stretch;
    scroller.scrollLeft = scrollAfterStretch(player.playheadPercent.current, scroller.clientWidth, player.stretch, anchorOffset.current);
  }, [player.stretch, player.playheadPercent]);
  player.beforeStretch.current = () => {
    const scroller = viewport.current;
    if (!scroller) return;
    anchorOffset.current = (player.playheadPercent.current / 100) * scroller.clientWidth * lastStretch.current - scroller.scrollLeft;
  };
  const setStretch = player.setStretch;

  const lanes = player.drawnLanes;
  const laneHeight = lanes.length > 0 ? 100 / lanes.length : 100;
  const halfHeight = Math.max(5, 0.42 * laneHeight) * player.amplitude;
  const pathOpacity = player.waveform.isFetching && !player.waveform.data ? 0.3 : player.waveform.data ? 0.9 : 0;
  const times = player.projectSelectionTimes;
  const durationText = player.duration > 0 ? formatClock(player.duration) : '00:00.00';
  const cardStyle = {
    '--project-wave-height': `${player.waveHeight}px`,
    '--project-wave-amplitude': String(player.amplitude),
    '--project-wave-inner': `${Math.round(player.waveHeight * 0.78)}px`,
  } as CSSProperties;

  const startGrip = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const startY = event.clientY;
    const startHeight = player.waveHeight;
    const move = (e: PointerEvent) => player.setWaveHeight(clampWaveHeight(startHeight + (startY - e.clientY)));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const startAmplitude = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const element = event.currentTarget;
    const at = (y: number) => {
      const box = element.getBoundingClientRect();
      player.setAmplitude(amplitudeAt(box.height > 0 ? (box.bottom - y) / box.height : 0));
    };
    at(event.clientY);
    const move = (e: PointerEvent) => at(e.clientY);
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const request = player.projectSelectionTransferRequest;
  return (
    <section className="project-player" aria-label="Project preview player">
      <div className="project-player-actions">
        <button type="button" className="project-player-export" title={t('exportPreview')} aria-label={t('exportPreview')} disabled={!project || exporting} onClick={() => executeCommand('projects.preview.export')}>
          {t('importPreview')}
        </button>
        <button type="button" className="project-player-load" title={t('loadToTab')} aria-label={t('loadToTab')} disabled={!project || loading} onClick={() => executeCommand('projects.selection.loadToTab')}>
          {t('loadSelection')}
        </button>
        <div className="project-player-volume">
          <WaveformSlider value={player.volume} defaultValue={100} onChange={player.changeVolume} onCommit={player.commitVolume} label="Project volume" />
          <span>{player.volume}%</span>
        </div>
        <div className="project-player-times">
          <span>
            {t('start')} <b>{formatClock(times.audioStart)}</b>
          </span>
          <span>
            {t('end')} <b>{formatClock(times.audioEnd)}</b>
          </span>
        </div>
      </div>

      <div className="project-wave-card" style={cardStyle}>
        <div className="project-wave-grip" title="Drag to resize waveform" onPointerDown={startGrip} />
        <div className="project-wave-head">
          <span className="project-wave-name">{project?.name ?? ''}</span>
          <span className="project-wave-time">
            {player.timeText} / {durationText}
          </span>
        </div>
        <div className="project-wave-body">
          <div className="project-wave-amplitude" title="Drag to scale waveform amplitude" aria-label="Scale project waveform amplitude" role="slider" aria-valuemin={0.3} aria-valuemax={3} aria-valuenow={player.amplitude} onPointerDown={startAmplitude}>
            <div className="project-wave-amplitude-fill" style={{ height: `${((player.amplitude - 0.3) / 2.7) * 100}%` }} />
          </div>
          <div className="project-wave-viewport" ref={viewport}>
            <div className="project-wave-content" style={{ width: `${player.stretch * 100}%` }}>
              <WaveformTimeRuler durationSeconds={player.duration} />
              <div
                className="project-wave-area"
                ref={player.waveContent}
                data-testid="project-waveform"
                onPointerDown={(event) =>
                  player.duration > 0 &&
                  beginWaveformSelection({ button: event.button, isPrimary: event.isPrimary, pointerId: event.pointerId, clientX: event.clientX, currentTarget: event.currentTarget }, player.selection, {
                    setSelection: player.setSelection,
                    commitSelection: player.commitSelection,
                    movePlayhead: (percent, withAudio) => {
                      if (withAudio) player.seek(percent);
                    },
                  })
                }
                onPointerMove={(event) => {
                  const box = event.currentTarget.getBoundingClientRect();
                  player.hoverPercent.current = box.width > 0 ? ((event.clientX - box.left) / box.width) * 100 : null;
                }}
                onPointerLeave={() => {
                  player.hoverPercent.current = null;
                }}
              >
                {player.activityShown &&
                  player.regions
                    .filter((region) => region.kind === 'silence')
                    .map((region) => <div key={region.startPercent} className="project-wave-silence" style={{ left: `${region.startPercent}%`, width: `${region.endPercent - region.startPercent}%` }} />)}
                <svg className="project-wave-svg" viewBox="0 0 1000 100" preserveAspectRatio="none" aria-hidden="true" style={{ opacity: pathOpacity }}>
                  {lanes.map((lane, i) => {
                    const centre = laneHeight * i + laneHeight / 2;
                    return (
                      <g key={lane.id}>
                        {i > 0 && <line className="project-wave-divider" x1="0" x2="1000" y1={laneHeight * i} y2={laneHeight * i} />}
                        <line className="project-wave-midline" x1="0" x2="1000" y1={centre} y2={centre} />
                        <path d={waveformSvgPath(lane.peaks, centre, halfHeight, maxPathPoints)} />
                      </g>
                    );
                  })}
                </svg>
                <div className="project-wave-playhead" />
                {player.selection && (
                  <WaveSelection
                    selection={player.selection}
                    onChange={player.setSelection}
                    onCommit={player.commitSelection}
                    handleTitles={{
                      start: lang === 'zh' ? '拖动调整选区起点；按住后拖动拉伸波形' : 'Drag to adjust selection start; hold, then drag to stretch waveform',
                      end: lang === 'zh' ? '拖动调整选区终点；按住后拖动拉伸波形' : 'Drag to adjust selection end; hold, then drag to stretch waveform',
                    }}
                    stretch={{ value: player.stretch, max: 6, onChange: setStretch, onCommit: setStretch }}
                    transfer={
                      request
                        ? {
                            busy: transferPhase !== 'idle',
                            onDragStart: () => transfer('drag'),
                            onKeyboardTransfer: () => transfer('spot'),
                            title: lang === 'zh' ? '拖动此手柄到 REAPER；按 Enter 可直接 Spot' : 'Drag this handle to REAPER; press Enter to spot the clip',
                          }
                        : null
                    }
                  />
                )}
              </div>
            </div>
          </div>
        </div>
      </div>

      <div className="project-player-transport">
        <div className="project-player-lanes">
          {player.lanes.map((lane) => (
            <button key={lane.id} type="button" className="project-lane-chip" aria-pressed={player.chosenIds.includes(lane.id)} onClick={() => player.toggleLane(lane.id)}>
              {lane.label}
            </button>
          ))}
          {player.lanes.length > 0 && (
            <button type="button" className="project-lane-lock" aria-label="Lock channels" aria-pressed={player.locked} onClick={player.toggleLock}>
              {player.locked ? '🔒' : '🔓'}
            </button>
          )}
        </div>
        {player.hasProjectSelection && request && <SelectionTransferControl durationSeconds={request.endSeconds - request.startSeconds} phase={transferPhase} onSpot={() => transfer('spot')} />}
        <div className="project-player-activity">
          <button type="button" className="project-activity-button" aria-pressed={player.activityShown} title={`${player.soundRegionCount} audible region(s)`} onClick={player.toggleActivity}>
            {lang === 'zh' ? '有声区' : 'Activity'}
          </button>
          {player.activityShown && (
            <>
              <span>{player.threshold} dB</span>
              <WaveformSlider value={player.threshold} defaultValue={-46} min={-80} max={-24} onChange={player.setThreshold} onCommit={player.setThreshold} label={lang === 'zh' ? '静音检测阈值' : 'Silence detection threshold'} />
            </>
          )}
        </div>
        <div className="project-player-play">
          <button type="button" aria-label="Play" className="project-play-button" onClick={() => executeCommand('projects.preview.playPause')}>
            {player.playing ? '❚❚' : '▶'}
          </button>
          <button type="button" aria-label="Stop" onClick={player.stop}>
            ■
          </button>
          <button type="button" aria-label="Loop" aria-pressed={player.loop} onClick={() => executeCommand('projects.preview.toggleLoop')}>
            ⟲
          </button>
          <button type="button" aria-label="Rewind 5 seconds" onClick={() => executeCommand('projects.preview.skipBackward')}>
            «
          </button>
          <button type="button" aria-label="Fast forward 5 seconds" onClick={() => executeCommand('projects.preview.skipForward')}>
            »
          </button>
          <span className="project-player-clock">
            {player.timeText} / {player.duration > 0 ? formatMinutesSeconds(player.duration) : '00:00'}
          </span>
        </div>
      </div>
    </section>
  );
}
