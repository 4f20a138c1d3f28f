// The sound library's search tabs as state: the list, the active tab, the smart-search notices,
// the operations that change them (each recorded in the navigation history) and the history
// scopes that restore them.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { recordNavigation, registerNavigationScope } from '../../design-shell/navigation';
import { suspendAudioPreview } from '../../design-shell/sound';
import {
  aiUcsReviewTab,
  closeSoundTab,
  createSoundTab,
  highConfidenceUcsReviewTab,
  lowConfidenceUcsReviewTab,
  nextSoundTabId,
  openFilteredSoundTab,
  soundTabFromSnapshot,
  soundTabSnapshot,
  soundTabsSnapshot,
  ucsCategoryTab,
  ucsSubcategoryTab,
  unclassifiedUcsTab,
  type SoundTab,
  type SoundTabFilters,
  type SoundTabSnapshot,
} from './soundTabs';

export interface SmartSearchNotice {
  tabId: number;
  key: string;
  query: string;
  succeeded: boolean;
}

export interface UseSoundTabsOptions {
  setAnchorIndex: (index: number) => void;
  setSelectedDatabaseIds?: (ids: number[] | null) => void;
  setSelectedKeys: (keys: Set<string>) => void;
  setSelectedSound: (sound: null) => void;
  t: (key: 'newSearchTab' | 'allDatabases') => string;
  /** A tab is closed, also by the navigation history: its background work ends. */
  onTabClosed?: (tabId: number) => void;
  /** The navigation history puts another state in a tab's place: searches it started are over. */
  onTabRestored?: (tabId: number) => void;
}

const stopPreviews = suspendAudioPreview;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isSnapshot = (value: unknown): value is SoundTabSnapshot => isRecord(value) && typeof value.id === 'number' && typeof value.name === 'string';

/** What a list of tabs put back by the history does to the current ones: ids it takes away, ids it holds in another state. */
function replacedTabs(before: readonly SoundTab[], after: readonly SoundTab[]): { removed: number[]; restored: number[] } {
  const states = new Map(after.map((tab) => [tab.id, JSON.stringify(soundTabSnapshot(tab))]));
  const removed = before.filter((tab) => !states.has(tab.id)).map((tab) => tab.id);
  const restored = before.filter((tab) => states.has(tab.id) && states.get(tab.id) !== JSON.stringify(soundTabSnapshot(tab))).map((tab) => tab.id);
  return { removed, restored };
}

export function useSoundTabs({ setAnchorIndex, setSelectedKeys, setSelectedSound, t, onTabClosed, onTabRestored }: UseSoundTabsOptions) {
  const [sourceTabs, setSourceTabsState] = useState<SoundTab[]>(() => [createSoundTab(1, t('newSearchTab'))]);
  const [activeTab, setActiveTabState] = useState(0);
  const [smartSearchNotices, setSmartSearchNotices] = useState<SmartSearchNotice[]>([]);
  const sourceTabsRef = useRef(sourceTabs);
  const activeTabRef = useRef(activeTab);
  sourceTabsRef.current = sourceTabs;
  activeTabRef.current = activeTab;
  const closedRef = useRef(onTabClosed);
  closedRef.current = onTabClosed;
  const restoredRef = useRef(onTabRestored);
  restoredRef.current = onTabRestored;

  const setSourceTabs = useCallback((next: SoundTab[] | ((tabs: SoundTab[]) => SoundTab[])) => {
    const value = typeof next === 'function' ? next(sourceTabsRef.current) : next;
    sourceTabsRef.current = value;
    setSourceTabsState(value);
  }, []);
  const setActiveTab = useCallback((index: number) => {
    activeTabRef.current = index;
    setActiveTabState(index);
  }, []);

  const clearSelection = useCallback(() => {
    setSelectedSound(null);
    setSelectedKeys(new Set());
    setAnchorIndex(0);
  }, [setAnchorIndex, setSelectedKeys, setSelectedSound]);

  const dropNotice = useCallback((tabId: number) => setSmartSearchNotices((notices) => notices.filter((notice) => notice.tabId !== tabId)), []);

  const activeSoundTab = sourceTabs[activeTab] ?? sourceTabs[0] ?? createSoundTab(1, t('newSearchTab'));

  const updateActiveSoundTab = useCallback(
    (patch: Partial<SoundTab>) => {
      const index = activeTabRef.current;
      setSourceTabs((tabs) => tabs.map((tab, at) => (at === index ? { ...tab, ...patch } : tab)));
    },
    [setSourceTabs],
  );

  const commitSoundTabPatch = useCallback(
    (label: string, patch: Partial<SoundTab>) => {
      const current = sourceTabsRef.current[activeTabRef.current];
      if (!current) return;
      const next = { ...current, ...patch };
      recordNavigation({ label, changes: [{ scope: 'sounds.tab-state', from: soundTabSnapshot(current), to: soundTabSnapshot(next) }] });
      updateActiveSoundTab(patch);
    },
    [updateActiveSoundTab],
  );

  const navigateSoundTabs = useCallback(
    (label: string, tabs: SoundTab[], index: number) => {
      recordNavigation({
        label,
        changes: [{ scope: 'sounds.tabs', from: soundTabsSnapshot(sourceTabsRef.current, activeTabRef.current), to: soundTabsSnapshot(tabs, index) }],
      });
      stopPreviews();
      setSourceTabs(tabs);
      setActiveTab(index);
      clearSelection();
    },
    [clearSelection, setActiveTab, setSourceTabs],
  );

  const navigateToSoundTab = useCallback(
    (index: number) => {
      const tab = sourceTabsRef.current[index];
      if (!tab || index === activeTabRef.current) return;
      const from = sourceTabsRef.current[activeTabRef.current];
      recordNavigation({ label: `Open ${tab.name}`, changes: [{ scope: 'sounds.tab', from: { tabId: from?.id ?? tab.id }, to: { tabId: tab.id } }] });
      // Previews stop with every change of tab; the page clears the selection when the tab it
      // comes to is not an image group.
      stopPreviews();
      setActiveTab(index);
      dropNotice(tab.id);
    },
    [dropNotice, setActiveTab],
  );

  const newSoundTab = useCallback(() => {
    const tabs = sourceTabsRef.current;
    const smart = tabs[activeTabRef.current]?.smart ?? true;
    navigateSoundTabs('New sound search', [...tabs, createSoundTab(nextSoundTabId(tabs), t('newSearchTab'), smart)], tabs.length);
  }, [navigateSoundTabs, t]);

  const closeSoundTabAt = useCallback(
    (index: number) => {
      const tab = sourceTabsRef.current[index];
      if (!tab) return;
      closedRef.current?.(tab.id);
      dropNotice(tab.id);
      const next = closeSoundTab(sourceTabsRef.current, activeTabRef.current, index, t('newSearchTab'));
      navigateSoundTabs(`Close ${tab.name}`, next.tabs, next.activeIndex);
    },
    [dropNotice, navigateSoundTabs, t],
  );

  const openFilteredTab = useCallback(
    (name: string, filters: SoundTabFilters) => {
      const result = openFilteredSoundTab(sourceTabsRef.current, name, filters);
      if (result.changed) navigateSoundTabs(`Open ${name}`, result.tabs, result.activeIndex);
      else navigateToSoundTab(result.activeIndex);
    },
    [navigateSoundTabs, navigateToSoundTab],
  );

  const openTabEntry = useCallback((entry: { name: string; filters: SoundTabFilters }) => openFilteredTab(entry.name, entry.filters), [openFilteredTab]);
  const openUcsCategoryTab = useCallback((category: string) => openTabEntry(ucsCategoryTab(category)), [openTabEntry]);
  const openUcsSubcategoryTab = useCallback((entry: { category: string; name: string; catid: string }) => openTabEntry(ucsSubcategoryTab(entry)), [openTabEntry]);
  const openUnclassifiedUcsTab = useCallback(() => openTabEntry(unclassifiedUcsTab()), [openTabEntry]);
  const openAiUcsReviewTab = useCallback(() => openTabEntry(aiUcsReviewTab()), [openTabEntry]);
  const openLowConfidenceUcsReviewTab = useCallback(() => openTabEntry(lowConfidenceUcsReviewTab()), [openTabEntry]);
  const openHighConfidenceUcsReviewTab = useCallback((min: number) => openTabEntry(highConfidenceUcsReviewTab(min)), [openTabEntry]);

  useEffect(() => {
    const indexOf = (value: unknown) => (isRecord(value) ? sourceTabsRef.current.findIndex((tab) => tab.id === value.tabId) : -1);
    const unregisterTab = registerNavigationScope('sounds.tab', {
      apply: (value) => {
        const index = indexOf(value);
        if (index < 0) return;
        // As on a click: previews stop with the change of tab, also to an image-group tab, which
        // keeps the selected sound.
        if (index !== activeTabRef.current) stopPreviews();
        setActiveTab(index);
        dropNotice(sourceTabsRef.current[index]?.id ?? 0);
      },
      canApply: (value) => indexOf(value) >= 0,
    });
    const unregisterTabState = registerNavigationScope('sounds.tab-state', {
      apply: (value) => {
        if (!isSnapshot(value)) return;
        const index = sourceTabsRef.current.findIndex((tab) => tab.id === value.id);
        if (index < 0) return;
        restoredRef.current?.(value.id);
        setSourceTabs((tabs) => tabs.map((tab, at) => (at === index ? soundTabFromSnapshot(value) : tab)));
        setActiveTab(index);
        stopPreviews();
        clearSelection();
      },
      canApply: (value) => isSnapshot(value) && sourceTabsRef.current.some((tab) => tab.id === value.id),
    });
    const unregisterTabs = registerNavigationScope('sounds.tabs', {
      apply: (value) => {
        if (!isRecord(value) || !Array.isArray(value.tabs) || value.tabs.length === 0) return;
        const tabs = value.tabs.filter(isSnapshot).map(soundTabFromSnapshot);
        const index = tabs.findIndex((tab) => tab.id === value.activeTabId);
        const { removed, restored } = replacedTabs(sourceTabsRef.current, tabs);
        for (const id of removed) {
          closedRef.current?.(id);
          dropNotice(id);
        }
        for (const id of restored) restoredRef.current?.(id);
        setSourceTabs(tabs);
        setActiveTab(index < 0 ? 0 : index);
        stopPreviews();
        clearSelection();
      },
      canApply: (value) =>
        isRecord(value) && Array.isArray(value.tabs) && value.tabs.length > 0 && value.tabs.some((tab) => isSnapshot(tab) && tab.id === value.activeTabId),
    });
    return () => {
      unregisterTab();
      unregisterTabState();
      unregisterTabs();
    };
  }, [clearSelection, dropNotice, setActiveTab, setSourceTabs]);

  const soundFilters = activeSoundTab.filters;
  const soundUcsScopeFilters = useMemo(
    () => Object.fromEntries(Object.entries(soundFilters).filter(([key]) => !key.startsWith('ucs'))) as SoundTabFilters,
    [soundFilters],
  );

  return {
    sourceTabs,
    setSourceTabs,
    sourceTabsRef,
    activeTab,
    smartSearchNotices,
    setSmartSearchNotices,
    activeTabRef,
    activeSoundTab,
    soundFilters,
    soundUcsScopeFilters,
    imageGroupSeedAssetId: activeSoundTab.imageGroupSeedAssetId,
    updateActiveSoundTab,
    commitSoundTabPatch,
    navigateSoundTabs,
    navigateToSoundTab,
    newSoundTab,
    closeSoundTabAt,
    openUcsCategoryTab,
    openUcsSubcategoryTab,
    openUnclassifiedUcsTab,
    openAiUcsReviewTab,
    openLowConfidenceUcsReviewTab,
    openHighConfidenceUcsReviewTab,
  };
}

export type SoundTabsState = ReturnType<typeof useSoundTabs>;
