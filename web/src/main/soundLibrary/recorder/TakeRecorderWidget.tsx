// The take recorder's widget in the transport bar: record, cancel or play, find similar, and a
// small waveform with the take's status. Its buttons run the recorder's commands, so a command's
// condition governs its button as it governs the command's chord.
import { useCommandSystem } from '../../../design-shell/commands/CommandProvider';
import { waveformSvgPath } from '../../../design-shell/sound';
import { useLang } from '../../../desktopShell';
import { takeStatusLabel } from './takeRecorderState';
import type { TakeRecorder } from './useTakeRecorder';
import './TakeRecorderWidget.css';

export function TakeRecorderWidget({ recorder }: { recorder: TakeRecorder }) {
  const { t } = useLang();
  const { executeCommand } = useCommandSystem();
  const run = (command: string) => () => void executeCommand(command);
  const { phase, recording, status, searching } = recorder;
  const peaks = recording ? (status?.peaks ?? []) : recorder.takePeaks;
  const label = takeStatusLabel({ phase, recording, searching, duration: status?.duration ?? 0, takePath: recorder.takePath, idleLabel: t('takeLabel') });
  return (
    <div className={recording ? 'take-recorder armed' : 'take-recorder'}>
      <button
        type="button"
        className="take-recorder__record"
        aria-label={recording ? 'Stop recording' : 'Record a take'}
        title={recording ? 'Stop recording' : 'Record a take'}
        disabled={!recorder.canToggle}
        onClick={run('sounds.record.toggle')}
      >
        {recording ? '■' : '●'}
      </button>
      {recording ? (
        <button type="button" aria-label="Cancel recording" title="Cancel recording" disabled={!recorder.canCancel} onClick={run('sounds.record.cancel')}>
          ✕
        </button>
      ) : (
        <button
          type="button"
          className="take-recorder__play"
          aria-label={recorder.takePlaying ? 'Stop take preview' : 'Play take'}
          title={recorder.takePlaying ? 'Stop take preview' : 'Play take'}
          disabled={!recorder.canPreviewTake}
          onClick={run('sounds.record.previewTake')}
        >
          {recorder.takePlaying ? '■' : '▶'}
        </button>
      )}
      <button
        type="button"
        className="take-recorder__match"
        aria-label="Search similar sounds from this take"
        title="Search similar sounds from this take"
        disabled={!recorder.canFindSimilar}
        onClick={run('sounds.record.findSimilar')}
      >
        ≈
      </button>
      <div className="take-recorder__display">
        <svg className="take-recorder__wave" viewBox="0 0 1000 100" preserveAspectRatio="none" aria-hidden="true">
          <path d={waveformSvgPath(peaks, 50, 44)} />
        </svg>
        <span className="take-recorder__status">{label}</span>
      </div>
      {/* The take's clock: muted, the sidecar plays the take. */}
      <audio ref={recorder.elementRef} src={recorder.previewUrl || undefined} muted preload="auto" hidden onEnded={recorder.onTakeEnded} />
    </div>
  );
}
