// The tab commands of the sound library (lock, smart, new, close, previous, next, clear filters)
// and the locked-terms bar's removals, each on the active tab.
import { useCommandHandler } from '../../design-shell/commands/CommandProvider';
import { formatTabName, lockedTermsTabName, stepSoundTabIndex } from './soundTabs';
import type { SoundTabsState } from './useSoundTabs';

export function useSoundTabCommands(tabs: SoundTabsState, active: boolean, t: (key: 'newSearchTab' | 'allDatabases') => string) {
  const tab = tabs.activeSoundTab;
  const { commitSoundTabPatch, updateActiveSoundTab, navigateToSoundTab, closeSoundTabAt, newSoundTab } = tabs;
  const isActive = () => active;
  const twoOrMore = () => tabs.sourceTabs.length > 1;
  useCommandHandler('sounds.search.toggleLock', { run: () => commitSoundTabPatch('Toggle locked search', { locked: !tab.locked }), active: isActive });
  useCommandHandler('sounds.search.toggleSmart', { run: () => commitSoundTabPatch('Toggle smart search', { smart: !tab.smart, resultRows: null, shuffleSeed: null }), active: isActive });
  useCommandHandler('sounds.tab.new', { run: newSoundTab, active: isActive });
  useCommandHandler('sounds.filters.clearAll', {
    run: () => commitSoundTabPatch('Clear sound filters', { filters: {}, findSimilarActive: false, imageGroupKey: null, imageGroupSeedAssetId: null, resultRows: null }),
    active: isActive,
    enabled: () => Object.keys(tab.filters).length > 0,
  });
  useCommandHandler('sounds.tab.close', { run: () => closeSoundTabAt(tabs.activeTab), active: isActive });
  useCommandHandler('sounds.tab.previous', { run: () => navigateToSoundTab(stepSoundTabIndex(tabs.sourceTabs.length, tabs.activeTab, -1)), active: isActive, enabled: twoOrMore });
  useCommandHandler('sounds.tab.next', { run: () => navigateToSoundTab(stepSoundTabIndex(tabs.sourceTabs.length, tabs.activeTab, 1)), active: isActive, enabled: twoOrMore });

  const removeLockedTerm = (term: string) => {
    const rest = tab.lockedTerms.filter((locked) => locked !== term);
    updateActiveSoundTab({ lockedTerms: rest, resultRows: null, shuffleSeed: null, name: lockedTermsTabName(tab, rest, t) });
  };
  const clearLockedTerms = () => {
    const fallback = lockedTermsTabName(tab, [], t);
    updateActiveSoundTab({ lockedTerms: [], name: tab.query.trim() ? formatTabName('Search', tab.query, t('newSearchTab')) : fallback });
  };
  return { removeLockedTerm, clearLockedTerms };
}
