// The channel layout a build's name ends with, and the grouping of channel builds of one plug-in.
import type { PluginChannel, PluginGroup, PluginRecord } from './pluginTypes';

const channelSuffix = /\s+(?:\((Mono\s*(?:\/|→|->)\s*Stereo|Stereo|Mono)\)|(Mono\s*(?:\/|→|->)\s*Stereo|Stereo|Mono))$/i;

export const channelOrder: readonly PluginChannel[] = ['stereo', 'mono-to-stereo', 'mono', 'unspecified'];

export const channelShortLabels: Record<PluginChannel, string> = { stereo: 'ST', 'mono-to-stereo': 'M→ST', mono: 'M', unspecified: '—' };

export const channelLongLabels: Record<PluginChannel, { en: string; zh: string }> = {
  stereo: { en: 'Stereo', zh: 'Stereo' },
  'mono-to-stereo': { en: 'Mono → Stereo', zh: 'Mono → Stereo' },
  mono: { en: 'Mono', zh: 'Mono' },
  unspecified: { en: 'Unspecified', zh: '未标注' },
};

export function parseChannel(name: string): { baseName: string; channel: PluginChannel } {
  const match = channelSuffix.exec(name);
  if (!match) return { baseName: name, channel: 'unspecified' };
  const word = (match[1] ?? match[2] ?? '').toLowerCase();
  const channel: PluginChannel = word === 'stereo' ? 'stereo' : word === 'mono' ? 'mono' : 'mono-to-stereo';
  return { baseName: name.slice(0, match.index).trim(), channel };
}

const fileVersionOf = (record: PluginRecord): string => record.binaryFingerprint?.fileVersion ?? '';

function groupKey(record: PluginRecord): string {
  const creatorKey = record.creator.trim().toLowerCase();
  const { baseName, channel } = parseChannel(record.name);
  if (!creatorKey || channel === 'unspecified') return record.id;
  return JSON.stringify([creatorKey, record.format, record.function, record.source, baseName.toLowerCase(), fileVersionOf(record)]);
}

const singleGroup = (record: PluginRecord): PluginGroup => ({ id: record.id, name: record.name, variants: [record], defaultId: record.id });

/** Builds of one plug-in that differ only by channel become one group; all others stay alone. */
export function groupPlugins(records: readonly PluginRecord[]): PluginGroup[] {
  const byKey = new Map<string, PluginRecord[]>();
  for (const record of records) {
    const key = groupKey(record);
    const list = byKey.get(key);
    if (list) list.push(record);
    else byKey.set(key, [record]);
  }
  const groups: PluginGroup[] = [];
  for (const [key, builds] of byKey) {
    const channels = builds.map((build) => parseChannel(build.name).channel);
    if (builds.length < 2 || new Set(channels).size !== builds.length) {
      groups.push(...builds.map(singleGroup));
      continue;
    }
    const sorted = [...builds].sort(
      (a, b) => channelOrder.indexOf(parseChannel(a.name).channel) - channelOrder.indexOf(parseChannel(b.name).channel),
    );
    const first = sorted[0] as PluginRecord;
    groups.push({ id: `channels:${key}`, name: parseChannel(first.name).baseName, variants: sorted, defaultId: first.id });
  }
  return groups;
}

/** The build the user chose for the group, else its default build. */
export function shownBuild(group: PluginGroup, channels: Readonly<Record<string, string>>): PluginRecord {
  const chosen = channels[group.id];
  return group.variants.find((build) => build.id === chosen) ?? group.variants.find((build) => build.id === group.defaultId) ?? (group.variants[0] as PluginRecord);
}
