// The preview player's rules that need no React: which channels a project starts with, what a
// transfer of the selection carries, and when a volume change is sent to the player.
import type { Selection } from '../../design-shell/sound';
import { previewPlayRange } from '../../design-shell/sound';
import type { SelectionTransferRequest } from '../../design-shell/transfer';
import { captureChannelSelection, laneKey, restoreChannelSelection, type CapturedChannelSelection, type ChannelLane } from '../../design-shell/waveformView';

export type PlayerPhase = 'stopped' | 'starting' | 'playing' | 'stopping';

export interface ChannelChoice {
  /** The project and lane layout an unlocked choice was made for. */
  projectId: string | null;
  layout: string;
  ids: string[];
  locked: CapturedChannelSelection | null;
}

export const emptyChannelChoice: ChannelChoice = { projectId: null, layout: '', ids: [], locked: null };

/** The chosen lane ids for this project and layout: the unlocked choice only where it was made; a lock carried over by role, label and index; else every lane. */
export function chosenLaneIds(choice: ChannelChoice, projectId: string | null, lanes: readonly ChannelLane[]): string[] {
  const layout = laneKey(lanes);
  if (choice.projectId === projectId && choice.layout === layout && choice.ids.length > 0) {
    const known = choice.ids.filter((id) => lanes.some((lane) => lane.id === id));
    if (known.length > 0) return known;
  }
  if (choice.locked) return restoreChannelSelection(lanes, choice.locked).map((lane) => lane.id);
  return lanes.map((lane) => lane.id);
}

/** Flips a lane; the last chosen lane stays; nothing changes while locked. */
export function toggleLaneChoice(choice: ChannelChoice, projectId: string | null, lanes: readonly ChannelLane[], laneId: string): ChannelChoice {
  if (choice.locked) return choice;
  const current = chosenLaneIds(choice, projectId, lanes);
  const next = current.includes(laneId) ? current.filter((id) => id !== laneId) : lanes.filter((lane) => lane.id === laneId || current.includes(lane.id)).map((lane) => lane.id);
  if (next.length === 0) return choice;
  return { ...choice, projectId, layout: laneKey(lanes), ids: next };
}

/** Locks the current choice (recorded by index, label and role), or unlocks keeping it for this project. */
export function toggleChannelLock(choice: ChannelChoice, projectId: string | null, lanes: readonly ChannelLane[]): ChannelChoice {
  const ids = chosenLaneIds(choice, projectId, lanes);
  if (choice.locked) return { projectId, layout: laneKey(lanes), ids, locked: null };
  return { projectId, layout: laneKey(lanes), ids, locked: captureChannelSelection(lanes, ids) };
}

/** The channel indexes to play and render: empty when every lane is chosen. */
export function chosenChannels(lanes: readonly ChannelLane[], ids: readonly string[]): number[] {
  if (ids.length >= lanes.length) return [];
  return lanes.filter((lane) => ids.includes(lane.id)).map((lane) => lane.index);
}

export interface ProjectSelectionOutputs {
  projectSelectionTimes: { audioStart: number; audioEnd: number };
  hasProjectSelection: boolean;
  projectSelectionTransferRequest: SelectionTransferRequest | null;
}

export function projectSelectionOutputs(
  project: { id: string; previewAudioPath: string } | null,
  duration: number,
  selection: Selection | null,
  channels: number[],
): ProjectSelectionOutputs {
  const range = previewPlayRange(duration, selection);
  const times = { audioStart: range.start, audioEnd: range.end };
  const hasSelection = selection !== null && selection.end > selection.start;
  const request =
    project && project.previewAudioPath && times.audioEnd > times.audioStart
      ? { projectPath: project.id, startSeconds: times.audioStart, endSeconds: times.audioEnd, channels }
      : null;
  return { projectSelectionTimes: times, hasProjectSelection: hasSelection, projectSelectionTransferRequest: request };
}

/** The gain to send for a committed volume: only while playback is active and it moved by more than 0.0001. */
export function volumeGainToSend(volume: number, lastSentGain: number | null, phase: PlayerPhase): number | null {
  if (phase !== 'starting' && phase !== 'playing') return null;
  const gain = Math.min(1, Math.max(0, volume / 100));
  if (lastSentGain !== null && Math.abs(gain - lastSentGain) <= 0.0001) return null;
  return gain;
}

export const clampStretch = (value: number): number => Math.round(Math.min(6, Math.max(1, value)) * 10) / 10;
export const clampWaveHeight = (value: number): number => Math.min(220, Math.max(48, Math.round(value)));
export const amplitudeAt = (fraction: number): number => 0.3 + 2.7 * Math.min(1, Math.max(0, fraction));

/** The scroll position that keeps the playhead where it was in the viewport after a stretch change. */
export function scrollAfterStretch(playheadPercent: number, viewportWidth: number, stretch: number, offsetPx: number): number {
  if (stretch <= 1) return 0;
  const contentWidth = viewportWidth * stretch;
  const wanted = (playheadPercent / 100) * contentWidth - offsetPx;
  return Math.min(Math.max(0, wanted), Math.max(0, contentWidth - viewportWidth));
}
