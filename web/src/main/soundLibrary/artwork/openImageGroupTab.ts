// Opening the sounds that share one image: the first page of the image group is fetched, then a
// tab that already shows that group is activated, or a new image-group tab is added with the
// page already in the query cache.
import type { QueryClient } from '@tanstack/react-query';
import { fetchImageGroup } from '../soundLibraryApi';
import { soundLibraryKeys } from '../soundLibraryKeys';
import { createSoundTab, nextSoundTabId, type SoundTab } from '../soundTabs';

export const openImageGroupFailedMessage = 'Unable to open sounds using this image.';

export interface OpenImageGroupTarget {
  tabs: readonly SoundTab[];
  activeTab: SoundTab;
  /** The database scope of the page (null: all). */
  scopedIds: number[] | null;
  queryClient: QueryClient;
  navigateToSoundTab: (index: number) => void;
  navigateSoundTabs: (label: string, tabs: SoundTab[], activeIndex: number) => void;
  showToast: (message: string) => void;
}

const withoutExtension = (name: string): string => name.replace(/\.[^.\s]+$/, '').trim();

export async function openImageGroupTab(target: OpenImageGroupTarget, asset: { id: number; name: string }, groupKey?: string | null): Promise<void> {
  const { activeTab } = target;
  const scope = activeTab.playlistId !== null ? null : activeTab.imageGroupKey !== null ? activeTab.imageGroupDatabaseIds : target.scopedIds;
  if (scope !== null && scope.length === 0) return;
  try {
    const page = await fetchImageGroup(asset.id, { pageSize: 100, databaseIds: scope });
    const key = page.groupKey ?? groupKey ?? null;
    const existing = key === null ? -1 : target.tabs.findIndex((tab) => tab.imageGroupKey === key);
    if (existing >= 0) {
      target.navigateToSoundTab(existing);
      return;
    }
    const tab: SoundTab = {
      ...createSoundTab(nextSoundTabId(target.tabs), `Image · ${withoutExtension(asset.name) || 'Sounds'}`, false),
      imageGroupDatabaseIds: scope,
      imageGroupKey: key ?? `asset:${asset.id}`,
      imageGroupSeedAssetId: asset.id,
    };
    target.queryClient.setQueryData(soundLibraryKeys.imageGroup(asset.id, scope), { pages: [page], pageParams: [null] });
    target.navigateSoundTabs(`Open sounds using ${asset.name}`, [...target.tabs, tab], target.tabs.length);
  } catch {
    target.showToast(openImageGroupFailedMessage);
  }
}
