// The card model: one per shown group, from the group and its shown build.
import { buildCategories, categoryLabel, functionLabel, sourceLabel, type UiLanguage } from './pluginCategories';
import { parseChannel, shownBuild } from './pluginChannels';
import type { PluginChannel, PluginGroup, PluginRecord } from './pluginTypes';

export interface CardScreenshot {
  url: string;
  thumbnailUrl?: string;
  width: number;
  height: number;
  source: string;
  status: string;
  freshness: string;
  fileVersion?: string;
}

export interface PluginVariant {
  id: string;
  name: string;
  channel: PluginChannel;
}

export interface PluginCard {
  id: string;
  groupId: string;
  hidden: boolean;
  name: string;
  maker: string;
  category: string;
  deviceCategories: string[];
  customCategories: boolean;
  description: string;
  kind: string;
  source: string;
  format: string;
  favorite: boolean;
  captureStatus: string;
  captureError?: string;
  binaryVersion?: string;
  variants: PluginVariant[];
  defaultVariantId: string;
  layoutRatio: number;
  sharedScreenshotName?: string;
  screenshot?: CardScreenshot;
}

const ratioOf = (record: PluginRecord | undefined): number | undefined =>
  record?.image && record.image.height > 0 ? record.image.width / record.image.height : undefined;

export function pluginCard(group: PluginGroup, channels: Readonly<Record<string, string>>, hiddenScope: boolean, lang: UiLanguage): PluginCard {
  const build = shownBuild(group, channels);
  const categories = buildCategories(build);
  const defaultBuild = group.variants.find((variant) => variant.id === group.defaultId);
  const withPicture = group.variants.find((variant) => variant.image);
  const lender = build.image ? undefined : withPicture;
  const image = build.image ?? lender?.image;
  return {
    id: build.id,
    groupId: group.id,
    hidden: hiddenScope,
    name: group.name,
    maker: build.creator,
    category: categories.map((key) => categoryLabel(key, lang)).join(' · '),
    deviceCategories: categories,
    customCategories: (build.categoryOverrides?.length ?? 0) > 0,
    description: build.description ?? '',
    kind: functionLabel(build.function, lang),
    source: sourceLabel(build.source, lang),
    format: build.format,
    favorite: group.variants.some((variant) => variant.favorite),
    captureStatus: build.captureStatus,
    ...(build.captureError ? { captureError: build.captureError } : {}),
    ...(build.binaryFingerprint?.fileVersion ? { binaryVersion: build.binaryFingerprint.fileVersion } : {}),
    variants: group.variants.map((variant) => ({ id: variant.id, name: variant.name, channel: parseChannel(variant.name).channel })),
    defaultVariantId: group.defaultId,
    layoutRatio: ratioOf(defaultBuild?.image ? defaultBuild : withPicture) ?? 1.6,
    ...(lender ? { sharedScreenshotName: lender.name } : {}),
    ...(image
      ? {
          screenshot: {
            url: image.url,
            ...(image.thumbnailUrl ? { thumbnailUrl: image.thumbnailUrl } : {}),
            width: image.width,
            height: image.height,
            source: image.source,
            status: build.captureStatus,
            freshness: lender ? 'unverified' : image.stale ? 'stale' : image.freshness,
            ...(image.fileVersion ? { fileVersion: image.fileVersion } : {}),
          },
        }
      : {}),
  };
}
