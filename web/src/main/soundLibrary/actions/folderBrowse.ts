// The tab change that turns the active tab into a browse of one folder.
import type { PathCrumb } from '../selection/pathCrumbs';
import type { SoundTab } from '../soundTabs';

export function folderBrowsePatch(crumb: PathCrumb, fallbackName: string): Partial<SoundTab> {
  return {
    folderPrefix: crumb.prefix ?? null,
    name: crumb.label || fallbackName,
    draftQuery: '',
    query: '',
    locked: false,
    lockedTerms: [],
    playlistId: null,
    imageGroupDatabaseIds: null,
    imageGroupKey: null,
    imageGroupSeedAssetId: null,
    resultRows: null,
    shuffleSeed: null,
    findSimilarActive: false,
  };
}
