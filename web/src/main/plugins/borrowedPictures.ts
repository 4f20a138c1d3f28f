// Groups whose only pictures are unverified copies borrowed from the same plug-in in another
// format are left out when that other group, with a current picture, is in the same list.
import { channelOrder, parseChannel } from './pluginChannels';
import type { PluginGroup, PluginRecord } from './pluginTypes';

const channelOf = (record: PluginRecord) => parseChannel(record.name).channel;

export function groupIdentity(group: PluginGroup): string {
  const first = group.variants[0] as PluginRecord;
  const creatorKey = first.creator.trim().toLowerCase();
  if (!creatorKey) return group.id;
  let name = group.name.toLowerCase();
  if (name.startsWith(`${creatorKey} `)) name = name.slice(creatorKey.length + 1);
  const channels = group.variants.map(channelOf).sort((a, b) => channelOrder.indexOf(a) - channelOrder.indexOf(b));
  return JSON.stringify([creatorKey, name, first.function, first.source, channels]);
}

function normaliseVersion(version: string): string {
  return version.replace(/^[vV]/, '').replace(/(?:\.0)+$/, '');
}

export function fileVersionsAgree(a: string | undefined, b: string | undefined): boolean {
  if (!a || !b) return true;
  return normaliseVersion(a) === normaliseVersion(b);
}

const onlyBorrowed = (group: PluginGroup): boolean =>
  group.variants.every((build) => build.image !== undefined && build.image.freshness === 'unverified' && build.image.source !== 'manual');

const hasCurrentPicture = (group: PluginGroup): boolean =>
  group.variants.some((build) => build.image !== undefined && build.image.freshness === 'current' && !build.image.stale);

function coveredBy(group: PluginGroup, other: PluginGroup): boolean {
  return group.variants.every((build) =>
    other.variants.some(
      (candidate) =>
        channelOf(candidate) === channelOf(build) &&
        fileVersionsAgree(candidate.binaryFingerprint?.fileVersion, build.binaryFingerprint?.fileVersion),
    ),
  );
}

/** The list without the groups whose borrowed pictures another group in it shows first-hand. */
export function withoutBorrowedDuplicates<T extends PluginGroup>(groups: readonly T[]): T[] {
  const identities = groups.map(groupIdentity);
  return groups.filter((group, index) => {
    if (!onlyBorrowed(group)) return true;
    return !groups.some(
      (other, otherIndex) => otherIndex !== index && identities[otherIndex] === identities[index] && hasCurrentPicture(other) && coveredBy(group, other),
    );
  });
}
