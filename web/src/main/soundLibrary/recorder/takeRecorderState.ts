// The take recorder's limits, the toast a finished take earns and the status its widget shows.
import { formatClock } from '../../../design-shell/waveformView';
import { fileNameOfPath } from '../soundLibraryApi';

export type TakePhase = 'idle' | 'starting' | 'recording' | 'stopping' | 'ready' | 'analyzing' | 'error';

export const maxTakeSeconds = 10;
export const minTakeSeconds = 0.35;
export const silentTakePeak = 0.005;

/** The warning for a take that is kept but of little use; null for a good one. */
export function finishedTakeWarning(take: { duration: number; peaks: readonly number[] }): string | null {
  if (!(take.duration >= minTakeSeconds)) return 'Recording is too short. Record at least 0.35 seconds.';
  const loudest = take.peaks.reduce((max, peak) => (Number.isFinite(peak) && peak > max ? peak : max), 0);
  if (loudest < silentTakePeak) return 'The take is silent. Check the selected input device and record again.';
  return null;
}

export interface TakeStatusInput {
  phase: TakePhase;
  recording: boolean;
  searching: boolean;
  /** Seconds recorded so far, as the recording status last said. */
  duration: number;
  takePath: string;
  /** What the widget says with nothing recorded (the dictionary's take label). */
  idleLabel: string;
}

/** The widget's status text, by the take's phase; a stop or cancel being sent reads "Saving..." although the sidecar still reports the recording. */
export function takeStatusLabel({ phase, recording, searching, duration, takePath, idleLabel }: TakeStatusInput): string {
  if (phase === 'starting') return 'Starting...';
  if (phase === 'stopping') return 'Saving...';
  if (recording) return formatClock(duration);
  if (phase === 'analyzing' || searching) return 'Analyzing...';
  if (phase === 'error') return 'Recording error';
  if (takePath) return fileNameOfPath(takePath);
  return idleLabel;
}
