// The lanes of a multichannel waveform, their labels and roles, and the channel lock: a choice of
// lanes captured on one sound and carried to the next by role, label or index.

export interface ChannelLane {
  /** The index and the label joined by a colon. */
  id: string;
  index: number;
  label: string;
  peaks: ArrayLike<number>;
  role: string;
}

export interface AudioLayoutChannel {
  index?: unknown;
  label?: unknown;
  role?: unknown;
}

export interface AudioLayout {
  channels?: readonly AudioLayoutChannel[] | null;
}

export interface CapturedChannel {
  index: number;
  label: string;
  role: string;
}

export interface CapturedChannelSelection {
  channels: CapturedChannel[];
  /** Every lane was chosen. */
  all: boolean;
}

const surroundLabels = ['L', 'C', 'R', 'LFE', 'Ls', 'Rs'];

/** The usual labels of a layout of `count` channels. */
export function channelLayoutLabels(count: number): string[] {
  const n = Math.max(0, Math.floor(count));
  if (n === 1) return ['M'];
  if (n === 2) return ['L', 'R'];
  if (n === 3) return ['L', 'C', 'R'];
  if (n === 4) return ['L', 'R', 'Ls', 'Rs'];
  if (n === 5) return ['L', 'C', 'R', 'Ls', 'Rs'];
  return Array.from({ length: n }, (_, i) => surroundLabels[i] ?? `Ch ${i + 1}`);
}

/** The role of channel `index` (0-based) in a layout of `count` channels. */
export function channelRole(count: number, index: number): string {
  if (count === 1) return 'FC';
  if (count === 2) return index === 0 ? 'FL' : 'FR';
  return `DISCRETE_${index + 1}`;
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The layout's channels when it lists exactly `count`, sorted by index. */
function layoutChannels(layout: AudioLayout | null | undefined, count: number): AudioLayoutChannel[] | null {
  const channels = Array.isArray(layout?.channels) ? (layout.channels as AudioLayoutChannel[]) : null;
  if (!channels || channels.length !== count || count === 0) return null;
  const order = (channel: AudioLayoutChannel): number => (typeof channel.index === 'number' && Number.isFinite(channel.index) ? channel.index : 0);
  return [...channels].sort((a, b) => order(a) - order(b));
}

export function buildChannelLanes(
  channels: ReadonlyArray<ArrayLike<number>> | null | undefined,
  peaks: ArrayLike<number> | null | undefined,
  channelCount = 0,
  layout?: AudioLayout | null,
): ChannelLane[] {
  const lists = (channels ?? []).filter((list) => list.length > 0);
  const data: ArrayLike<number>[] = lists.length > 0 ? lists : peaks && peaks.length > 0 ? [peaks] : [];
  const count = Math.max(Number.isFinite(channelCount) ? Math.floor(channelCount) : 0, data.length);
  const listed = layoutChannels(layout, count);
  const defaults = channelLayoutLabels(count);
  const laneCount = data.length > 0 ? data.length : count;
  return Array.from({ length: laneCount }, (_, index) => {
    const entry = listed?.[index];
    const role = entry ? text(entry.role) : channelRole(count, index);
    const label = (entry ? text(entry.label) || role : defaults[index]) || `Ch ${index + 1}`;
    return { id: `${index}:${label}`, index, label, peaks: data[index] ?? [], role };
  });
}

export const laneKey = (lanes: readonly ChannelLane[]): string => lanes.map((lane) => lane.id).join('|');

export function captureChannelSelection(lanes: readonly ChannelLane[], selectedIds: ReadonlySet<string> | readonly string[]): CapturedChannelSelection {
  const chosen = new Set(selectedIds);
  const picked = lanes.filter((lane) => chosen.has(lane.id));
  return {
    channels: picked.map(({ index, label, role }) => ({ index, label, role })),
    all: lanes.length > 0 && picked.length === lanes.length,
  };
}

/** The lanes of a new sound that match a captured choice; every lane when nothing matches. */
export function restoreChannelSelection(lanes: readonly ChannelLane[], captured: CapturedChannelSelection | null | undefined): ChannelLane[] {
  if (!captured || captured.all) return [...lanes];
  const found = new Set<ChannelLane>();
  for (const wanted of captured.channels) {
    const byRole = wanted.role && !wanted.role.startsWith('DISCRETE_') ? lanes.find((lane) => lane.role === wanted.role) : undefined;
    const match =
      byRole ??
      lanes.find((lane) => lane.label === wanted.label) ??
      lanes.find((lane) => lane.role === wanted.role) ??
      lanes.find((lane) => lane.index === wanted.index);
    if (match) found.add(match);
  }
  return found.size === 0 ? [...lanes] : lanes.filter((lane) => found.has(lane));
}
