// The rules every preview owner follows for the answers it gets: answers to older commands are
// dropped, a status of another owner means the player was taken over, and an applied status moves
// the owner's clock, cue and phase.
import { previewDisplayState, type AudioPreviewOwner, type AudioPreviewStatus, type PreviewDisplayState } from './previewClient';
import { previewClockFromStatus, previewClockPosition, type PreviewClock } from './previewClock';
import type { PreviewCommandSlot } from './previewCommandId';

/** `apply`: use it; `stale`: drop it without effect; `taken-over`: stop locally and send nothing. */
export type PreviewAnswerOutcome = 'apply' | 'stale' | 'taken-over';

/**
 * The answer to a play, stop or configure command. It counts only while its command is still the
 * owner's last one (and, for a play of the sound or project transport, while the module is active).
 */
export function previewAnswerOutcome(
  owner: AudioPreviewOwner,
  slot: PreviewCommandSlot,
  commandId: number,
  status: Pick<AudioPreviewStatus, 'owner'>,
  moduleActive = true,
): PreviewAnswerOutcome {
  if (slot.current !== commandId || !moduleActive) return 'stale';
  return status.owner === owner ? 'apply' : 'taken-over';
}

/** Adds `ignore` for a polled status that is neither stale nor news: one of an older command, or another owner's while not playing. */
export type PolledStatusOutcome = PreviewAnswerOutcome | 'ignore';

/**
 * A polled status of the sound or project transport. `lastIdAtPollStart` is the slot's id when the
 * poll was sent: a command issued while it was in flight makes the answer stale.
 */
export function polledStatusOutcome(
  owner: AudioPreviewOwner,
  slot: PreviewCommandSlot,
  lastIdAtPollStart: number,
  status: Pick<AudioPreviewStatus, 'owner' | 'commandId'>,
  localPhase: PreviewDisplayState | 'stopping',
): PolledStatusOutcome {
  if (slot.current !== lastIdAtPollStart) return 'stale';
  if (status.owner !== owner) return localPhase === 'playing' ? 'taken-over' : 'ignore';
  return status.commandId >= slot.current ? 'apply' : 'ignore';
}

/** A chat preview stops when the player runs another command than its last one, or stopped or failed. */
export const chatPreviewStopsOn = (status: Pick<AudioPreviewStatus, 'commandId' | 'state'>, lastCommandId: number): boolean =>
  status.commandId !== lastCommandId || status.state === 'stopped' || status.state === 'error';

/**
 * Why the player failed, from a status in the "error" state (no audio output device, an output
 * that broke while playing): its `error` text, else the caller's fallback; null for any other state.
 */
export const previewStatusFailure = (status: Pick<AudioPreviewStatus, 'state' | 'error'>, fallback: string): string | null => {
  if (status.state !== 'error') return null;
  return typeof status.error === 'string' && status.error.trim() !== '' ? status.error : fallback;
};

export interface PreviewOwnerView {
  clock: PreviewClock | null;
  /** Where playback starts next, in seconds. */
  cue: number;
  phase: PreviewDisplayState | 'stopping';
  playing: boolean;
}

export interface ApplyStatusOptions {
  /** Keep the locally extrapolated playhead (configure answers, polled playing statuses). */
  preservePosition?: boolean;
  /** Keep the cue and put the clock there (stop answers). */
  preserveCue?: boolean;
}

/** The owner's view after a status of its own owner. */
export function applyPreviewStatus(
  view: PreviewOwnerView,
  status: AudioPreviewStatus,
  options: ApplyStatusOptions = {},
  now: number = Date.now(),
): PreviewOwnerView {
  const clock = previewClockFromStatus(status, now);
  const keepPosition =
    options.preservePosition === true &&
    status.state === 'playing' &&
    status.clockSource !== 'submitted_frames' &&
    view.phase === 'playing' &&
    view.clock !== null;
  let cue = view.cue;
  if (keepPosition && view.clock) {
    const local = previewClockPosition(view.clock, now);
    clock.position = clock.rangeEnd === 0 ? local : Math.min(Math.max(local, clock.rangeStart), clock.rangeEnd);
  } else if (options.preserveCue === true) {
    clock.position = view.cue;
  } else {
    cue = clock.position;
  }
  return { clock, cue, phase: previewDisplayState(status.state), playing: status.playing === true };
}
