// The take recorder's limits and the toast a finished take earns.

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
