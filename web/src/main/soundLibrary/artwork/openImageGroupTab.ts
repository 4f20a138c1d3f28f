// Opening the sounds that share one image: a tab that already shows the given group is activated
// at once; otherwise the first page of the image group is fetched, then a tab that shows the group
// it names is activated, or a new image-group tab is added with the page already in the query cache.
import type { QueryClient } from '@tanstack/react-query';
import { fetchImageGroup } from '../soundLibraryApi';
import { soundLibraryKeys } from '../soundLibraryKeys';
import { createSoundTab, nextSoundTabId, type SoundTab } from '../soundTabs';

export const openImageGroupFailedMessage = 'Unable to open sounds using this image.';

export interface OpenImageGroupTarget {
  /** The tabs as they are now (read again once the group's first page is there). */
  tabs: () => readonly SoundTab[];
  activeTab: SoundTab;
  /** The database scope of the page (null: all). */
  scopedIds: number[] | null;
  queryClient: QueryClient;
  navigateToSoundTab: (index: number) => void;
  navigateSoundTabs: (label: string, tabs: SoundTab[], activeIndex: number) => void;
  showToast: (message: string) => void;
}

const withoutExtension = (name: string): string => name.replace(/\.[^.\s]+$/, '').trim();

/** Activates the tab that shows the group `key`; false when no tab does. */
function activateShownGroup(target: OpenImageGroupTarget, key: string | null | undefined): boolean {
  const index = key ? target.tabs().findIndex((tab) => tab.imageGroupKey === key) : -1;
  if (index >= 0) target.navigateToSoundTab(index);
  return index >= 0;
}

export async function openImageGroupTab(target: OpenImageGroupTarget, asset: { id: number; name: string }, groupKey?: string | null): Promise<void> {
  if (activateShownGroup(target, groupKey)) return;
  const { activeTab } = target;
  const scope = activeTab.playlistId !== null ? null : activeTab.imageGroupKey !== null ? activeTab.imageGroupDatabaseIds : target.scopedIds;
  if (scope !== null && scope.length === 0) return;
  try {
    const page = await fetchImageGroup(asset.id, { pageSize: 100, databaseIds: scope });
    const key = page.groupKey ?? groupKey ?? null;
    if (activateShownGroup(target, key)) return;
    const tabs = target.tabs();
    const tab: SoundTab = {
      ...createSoundTab(nextSoundTabId(tabs), `Image · ${withoutExtension(asset.name) || 'Sounds'}`, false),
      imageGroupDatabaseIds: scope,
      imageGroupKey: key ?? `asset:${asset.id}`,
      imageGroupSeedAssetId: asset.id,
    };
    target.queryClient.setQueryData(soundLibraryKeys.imageGroup(asset.id, scope), { pages: [page], pageParams: [null] });
    target.navigateSoundTabs(`Open sounds using ${asset.name}`, [...tabs, tab], tabs.length);
  } catch {
    target.showToast(openImageGroupFailedMessage);
  }
}
