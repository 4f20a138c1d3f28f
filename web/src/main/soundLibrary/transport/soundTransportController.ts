// The sound library's transport: plays the selected sound through the sidecar's preview player as
// owner "sounds" and keeps the page's clock, cue, anchor, range and phase. React reads its state
// through `subscribe`/`snapshot`; everything it calls (client, ids, timers, clock element, toasts)
// is handed in, so tests drive it with fakes.
import {
  applyPreviewStatus,
  polledStatusOutcome,
  previewAnswerOutcome,
  previewStatusFailure,
  previewClockPosition,
  previewCuePosition,
  previewStartFromCue,
  previewStartFromPosition,
  type AudioPreviewConfigureChanges,
  type AudioPreviewPlayRequest,
  type AudioPreviewStatus,
  type PreviewClock,
  type PreviewCommandSlot,
  type PreviewDisplayState,
  type PreviewPlayRange,
  type Selection,
} from '../../../design-shell/sound';
import { isValidTimeRange } from '../../../design-shell/sound/previewRanges';

export type TransportPhase = PreviewDisplayState | 'stopping';

export const statusPollMs = 350;
export const skipStepSeconds = 5;
const rateTolerance = 0.0001;

export interface TransportTarget {
  /** The sound's id; null without a selected sound. */
  assetId: string | null;
  /** What plays: the file, or its reversed rendering. */
  path: string | null;
  durationSeconds: number;
}

export interface TransportOutput {
  channels: number[];
  mono: boolean;
}

export interface TransportState {
  phase: TransportPhase;
  playing: boolean;
  clock: PreviewClock;
  cue: number;
  anchor: number;
  rangeEnd: number;
  selection: Selection | null;
  loop: boolean;
}

/** The element that keeps time locally; muted, it never makes a sound. */
export interface ClockElement {
  pause(): void;
  muted: boolean;
  currentTime: number;
  playbackRate: number;
  volume: number;
  preservesPitch?: boolean;
}

export interface TransportDeps {
  play: (request: AudioPreviewPlayRequest) => Promise<AudioPreviewStatus>;
  stop: (owner: 'sounds', commandId: number) => Promise<AudioPreviewStatus>;
  configure: (owner: 'sounds', changes: AudioPreviewConfigureChanges) => Promise<AudioPreviewStatus>;
  status: () => Promise<AudioPreviewStatus>;
  nextCommandId: (slot: PreviewCommandSlot) => number;
  now: () => number;
  setTimer: (run: () => void, ms: number) => number;
  clearTimer: (id: number) => void;
  clockElement: () => ClockElement | null;
  toast: (message: string) => void;
  /** Notes a sound as heard (the learning context). */
  auditioned?: (assetId: string) => void;
}

const stoppedClock = (rangeEnd: number, rate: number): PreviewClock => ({
  playing: false,
  position: 0,
  rangeStart: 0,
  rangeEnd,
  rate,
  loop: false,
  syncedAt: 0,
});

const errorText = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message.trim() !== '' ? error.message : fallback;

export class SoundTransportController {
  private state: TransportState;
  private target: TransportTarget = { assetId: null, path: null, durationSeconds: 0 };
  private output: TransportOutput = { channels: [], mono: false };
  private rate = 1;
  private volume = 1;
  private lastRate: number | null = null;
  private lastVolume: number | null = null;
  private readonly slot: PreviewCommandSlot = { current: 0 };
  private pollTimer: number | null = null;
  private moduleActive = true;
  /** Set while the take preview plays on the player: what to call when this transport stops it. */
  private lentTo: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly deps: TransportDeps) {
    this.state = { phase: 'stopped', playing: false, clock: stoppedClock(0, 1), cue: 0, anchor: 0, rangeEnd: 0, selection: null, loop: false };
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): TransportState => this.state;

  /** The playhead now, in seconds. */
  position(): number {
    return previewClockPosition(this.state.clock, this.deps.now());
  }

  get lastCommandId(): number {
    return this.slot.current;
  }

  private set(patch: Partial<TransportState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private active(): boolean {
    return this.state.phase === 'starting' || this.state.phase === 'playing';
  }

  private freshId(): number {
    return this.deps.nextCommandId(this.slot);
  }

  private pauseClockElement(): void {
    const element = this.deps.clockElement();
    if (!element) return;
    element.pause();
    element.muted = true;
  }

  private moveClockElement(seconds: number): void {
    const element = this.deps.clockElement();
    if (element && Number.isFinite(seconds)) element.currentTime = seconds;
  }

  private sendStop(): void {
    const id = this.freshId();
    this.deps.stop('sounds', id).catch(() => undefined);
  }

  setModuleActive(active: boolean): void {
    this.moduleActive = active;
    if (!active) this.suspend();
  }

  /**
   * A new target. A different sound resets cue, anchor, selection and clock; the same sound with
   * another path (reverse switched) keeps them. A stop is sent when something was playing.
   */
  setTarget(next: TransportTarget): void {
    const previous = this.target;
    this.target = next;
    const sameSound = previous.assetId !== null && previous.assetId === next.assetId;
    if (sameSound && previous.path === next.path) {
      if (previous.durationSeconds !== next.durationSeconds && !this.active()) {
        this.set({ clock: { ...this.state.clock, rangeEnd: next.durationSeconds } });
      }
      this.target = next;
      return;
    }
    if (previous.assetId !== null && this.active()) {
      this.cancelPoll();
      this.sendStop();
      this.pauseClockElement();
    } else if (previous.assetId !== null && this.lentTo) {
      this.sendStop();
    }
    this.endLoan();
    if (sameSound) {
      this.set({ phase: 'stopped', playing: false });
      return;
    }
    this.cancelPoll();
    this.set({
      phase: 'stopped',
      playing: false,
      cue: 0,
      anchor: 0,
      rangeEnd: 0,
      clock: stoppedClock(next.durationSeconds, this.rate),
      selection: null,
    });
  }

  setOutput(output: TransportOutput): void {
    const changed = output.mono !== this.output.mono || output.channels.join(',') !== this.output.channels.join(',');
    this.output = output;
    if (!changed || this.target.assetId === null) return;
    if (this.state.phase === 'starting') {
      this.restartFromClock();
      return;
    }
    if (this.state.phase !== 'playing') return;
    const id = this.freshId();
    this.deps
      .configure('sounds', { commandId: id, channels: output.channels, mono: output.mono })
      .then((status) => this.applyAnswer(id, status, { preservePosition: true }))
      .catch((error: unknown) => this.deps.toast(errorText(error, 'Could not switch preview channels.')));
  }

  canPlay(): boolean {
    return this.target.path !== null && this.target.path !== '';
  }

  /** Starts the preview of the given range. */
  start(range: PreviewPlayRange, loop = this.state.loop): void {
    if (!this.canPlay() || this.target.assetId === null) return;
    const id = this.freshId();
    this.lastRate = this.rate;
    this.lastVolume = this.volume;
    const low = Math.min(range.rangeStart, range.end);
    const startSeconds = Math.min(Math.max(range.start, low), Math.max(range.end, low));
    this.cancelPoll();
    this.set({
      phase: 'starting',
      playing: true,
      loop,
      cue: startSeconds,
      rangeEnd: range.end,
      clock: {
        playing: false,
        position: startSeconds,
        rangeStart: range.rangeStart,
        rangeEnd: range.end,
        rate: this.rate,
        loop,
        syncedAt: this.deps.now(),
      },
    });
    this.pauseClockElement();
    this.moveClockElement(startSeconds);
    this.endLoan();
    this.deps.auditioned?.(this.target.assetId);
    const request: AudioPreviewPlayRequest = {
      owner: 'sounds',
      path: this.target.path as string,
      startSeconds,
      rangeStartSeconds: range.rangeStart,
      endSeconds: range.end > startSeconds ? range.end : null,
      playbackRate: this.rate,
      volumeGain: this.volume,
      loop,
      channels: this.output.channels,
      mono: this.output.mono,
      commandId: id,
    };
    this.deps
      .play(request)
      .then((status) => this.applyAnswer(id, status, {}, true))
      .catch((error: unknown) => {
        if (this.slot.current !== id) return;
        this.sendStop();
        this.set({ phase: 'stopped', playing: false, clock: { ...this.state.clock, playing: false } });
        this.deps.toast(errorText(error, 'Could not start native audio preview.'));
      });
  }

  /** `sounds.preview.playPause`. */
  playPause(): void {
    if (this.active()) {
      this.stop();
      return;
    }
    const range = previewStartFromCue(this.target.durationSeconds, this.state.selection, this.state.anchor);
    this.start(range);
  }

  stop(): void {
    const id = this.freshId();
    this.cancelPoll();
    this.set({ phase: 'stopping' });
    this.pauseClockElement();
    this.deps
      .stop('sounds', id)
      .then((status) => {
        if (this.slot.current === id && status.owner === 'sounds') this.applyAnswer(id, status, { preserveCue: true });
      })
      .catch(() => undefined);
    const cue = previewCuePosition(this.target.durationSeconds, this.state.selection, this.state.anchor);
    this.moveClockElement(cue);
    this.set({
      phase: 'stopped',
      playing: false,
      cue,
      anchor: cue,
      clock: { ...this.state.clock, playing: false, position: cue, syncedAt: this.deps.now() },
    });
  }

  /** A click or drag on the waveform; with `withAudio` a playing preview follows. */
  seekPercent(percent: number, withAudio: boolean): void {
    const duration = this.target.durationSeconds;
    if (!(duration > 0) || !Number.isFinite(percent)) return;
    this.seekSeconds((duration * percent) / 100, withAudio);
  }

  private seekSeconds(position: number, withAudio: boolean): void {
    const range = previewStartFromPosition(this.target.durationSeconds, this.state.selection, position);
    this.moveClockElement(range.start);
    const playing = this.active();
    this.set({
      cue: range.start,
      anchor: range.start,
      clock: playing ? this.state.clock : { ...this.state.clock, playing: false, position: range.start, syncedAt: this.deps.now() },
    });
    if (!withAudio) return;
    if (playing) {
      this.start(range);
      return;
    }
    this.freshId();
  }

  /** `sounds.preview.skipBackward` / `skipForward`. */
  skip(seconds: number): void {
    if (!(this.target.durationSeconds > 0)) return;
    const from = this.active() ? this.position() : this.state.anchor;
    this.seekSeconds(from + seconds, true);
  }

  /** `sounds.preview.toggleLoop`. */
  toggleLoop(): void {
    const loop = !this.state.loop;
    const now = this.deps.now();
    const position = this.position();
    this.set({ loop, clock: { ...this.state.clock, loop, position, syncedAt: now } });
    if (this.state.phase === 'starting') {
      this.start(previewStartFromPosition(this.target.durationSeconds, this.state.selection, position), loop);
      return;
    }
    if (this.state.phase !== 'playing') return;
    const id = this.freshId();
    this.deps
      .configure('sounds', { commandId: id, loop })
      .then((status) => this.applyAnswer(id, status, { preservePosition: true }))
      .catch(() => undefined);
  }

  /** A new selection (null clears it); while playing, the range end follows its end. */
  setSelection(selection: Selection | null): void {
    this.set({ selection });
  }

  /** A committed selection: the playhead moves to its start. */
  commitSelection(selection: Selection | null): void {
    this.set({ selection });
    if (isValidTimeRange(selection)) this.seekPercent(selection.start, false);
    if (this.active() && isValidTimeRange(selection)) {
      const end = (this.target.durationSeconds * selection.end) / 100;
      this.set({ rangeEnd: end });
    }
  }

  commitRate(rate: number): void {
    this.rate = rate;
    const element = this.deps.clockElement();
    const setLocal = () => {
      if (!element) return;
      element.preservesPitch = false;
      element.playbackRate = rate;
    };
    if (!this.active() || (this.lastRate !== null && Math.abs(rate - this.lastRate) <= rateTolerance)) {
      setLocal();
      return;
    }
    if (this.state.phase === 'starting') {
      this.restartFromClock();
      return;
    }
    const id = this.freshId();
    this.lastRate = rate;
    this.deps
      .configure('sounds', { commandId: id, playbackRate: rate })
      .then((status) => {
        this.applyAnswer(id, status, { preservePosition: true });
        setLocal();
      })
      .catch(() => {
        this.lastRate = null;
      });
  }

  commitVolume(gain: number): void {
    this.volume = gain;
    const element = this.deps.clockElement();
    if (element) element.volume = Math.min(Math.max(gain, 0), 1);
    if (!this.active() || (this.lastVolume !== null && Math.abs(gain - this.lastVolume) <= rateTolerance)) return;
    if (this.state.phase === 'starting') {
      this.restartFromClock();
      return;
    }
    const id = this.freshId();
    this.lastVolume = gain;
    this.deps
      .configure('sounds', { commandId: id, volumeGain: gain })
      .then((status) => this.applyAnswer(id, status, { preservePosition: true }))
      .catch(() => {
        this.lastVolume = null;
      });
  }

  /** Plays the current target from 0 without a selection (the auto-play queue). */
  playFromStart(): void {
    this.set({ selection: null, cue: 0, anchor: 0 });
    this.start(previewStartFromCue(this.target.durationSeconds, null, 0));
  }

  /** Restarts from the playhead with the current settings (reverse switched, a change while starting). */
  restartAt(seconds: number): void {
    this.start(previewStartFromPosition(this.target.durationSeconds, this.state.selection, seconds));
  }

  private restartFromClock(): void {
    this.restartAt(this.position());
  }

  /** Leaving the module, a suspend event or unmounting. */
  suspend(): void {
    this.cancelPoll();
    this.pauseClockElement();
    const wasActive = this.active() || this.lentTo !== null;
    this.set({ phase: 'stopped', playing: false, rangeEnd: 0, clock: { ...this.state.clock, playing: false, position: this.position(), syncedAt: this.deps.now() } });
    if (wasActive) this.sendStop();
    this.endLoan();
  }

  /**
   * Forgets the local playing state without a command: the take preview takes the player. Until
   * this transport plays again, a change of sound or a suspend stops the take too, and
   * `onStopped` lets the take stop showing that it plays.
   */
  releasePlayer(onStopped: () => void = () => undefined): void {
    this.cancelPoll();
    this.pauseClockElement();
    this.lentTo = onStopped;
    this.set({ phase: 'stopped', playing: false, clock: { ...this.state.clock, playing: false } });
  }

  /** The take preview ended or was stopped by itself: nothing is left to stop. */
  returnPlayer(): void {
    this.lentTo = null;
  }

  private endLoan(): void {
    const onStopped = this.lentTo;
    this.lentTo = null;
    onStopped?.();
  }

  /** Takes the next command id of the "sounds" owner, shared with the take preview. */
  takeCommandId(): number {
    return this.freshId();
  }

  isCurrentCommand(id: number): boolean {
    return this.slot.current === id;
  }

  dispose(): void {
    this.suspend();
    this.listeners.clear();
  }

  private applyAnswer(id: number, status: AudioPreviewStatus, options: { preservePosition?: boolean; preserveCue?: boolean }, isPlay = false): void {
    const outcome = previewAnswerOutcome('sounds', this.slot, id, status, isPlay ? this.moduleActive : true);
    if (outcome === 'stale') return;
    if (outcome === 'taken-over') {
      this.takenOver();
      return;
    }
    // The player's status is asked at once after a play answer, then after each answer.
    this.applyStatus(status, options, isPlay ? 0 : statusPollMs);
  }

  /**
   * Applies a status of this owner; a status that is not playing leaves the playhead where the
   * player says it stopped (a stop answer keeps the cue instead).
   */
  private applyStatus(status: AudioPreviewStatus, options: { preservePosition?: boolean; preserveCue?: boolean }, nextPollMs: number): void {
    const view = applyPreviewStatus(
      { clock: this.state.clock, cue: this.state.cue, phase: this.state.phase, playing: this.state.playing },
      status,
      options,
      this.deps.now(),
    );
    const clock = view.clock ?? this.state.clock;
    this.set({ clock, cue: view.cue, phase: view.phase, playing: view.phase !== 'stopped' && (view.playing || view.phase === 'starting') });
    const failure = previewStatusFailure(status, 'Could not start native audio preview.');
    if (failure !== null) this.deps.toast(failure);
    if (view.phase === 'stopped') {
      this.cancelPoll();
      return;
    }
    this.schedulePoll(nextPollMs);
  }

  private takenOver(): void {
    this.cancelPoll();
    this.pauseClockElement();
    this.set({ phase: 'stopped', playing: false, clock: { ...this.state.clock, playing: false, position: this.position() } });
  }

  private schedulePoll(delayMs: number): void {
    this.cancelPoll();
    if (delayMs <= 0) this.poll();
    else this.pollTimer = this.deps.setTimer(() => this.poll(), delayMs);
  }

  private cancelPoll(): void {
    if (this.pollTimer !== null) this.deps.clearTimer(this.pollTimer);
    this.pollTimer = null;
  }

  private poll(): void {
    this.pollTimer = null;
    if (!this.active()) return;
    const idAtStart = this.slot.current;
    this.deps
      .status()
      .then((status) => {
        const outcome = polledStatusOutcome('sounds', this.slot, idAtStart, status, this.state.phase);
        if (outcome === 'stale') return;
        if (outcome === 'taken-over') {
          this.takenOver();
          return;
        }
        if (outcome === 'ignore') {
          this.schedulePoll(statusPollMs);
          return;
        }
        this.applyStatus(status, { preservePosition: status.state === 'playing' }, statusPollMs);
      })
      .catch(() => {
        if (this.slot.current !== idAtStart) return;
        this.takenOver();
      });
  }
}
