import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyNavigationEntry, type NavigationEntry } from '../../design-shell/navigation';
import { pageEvents } from '../../desktopShell/pageEvents';
import { useSettledQuery } from './useSettledQuery';
import { useSoundTabs } from './useSoundTabs';

const t = (key: 'newSearchTab' | 'allDatabases') => (key === 'newSearchTab' ? 'New search' : 'All databases');

function renderTabs() {
  const entries: NavigationEntry[] = [];
  const record = (event: Event) => entries.push((event as CustomEvent<NavigationEntry>).detail);
  window.addEventListener(pageEvents.globalNavigation, record);
  const selection = { setAnchorIndex: vi.fn(), setSelectedKeys: vi.fn(), setSelectedSound: vi.fn(), onTabClosed: vi.fn(), onTabRestored: vi.fn() };
  const hook = renderHook(() => useSoundTabs({ ...selection, t }));
  return { hook, entries, selection, stop: () => window.removeEventListener(pageEvents.globalNavigation, record) };
}

afterEach(() => vi.useRealTimers());

describe('useSoundTabs', () => {
  it('starts with one smart tab and records new, open and close as history that can be walked back', () => {
    const { hook, entries, selection, stop } = renderTabs();
    expect(hook.result.current.sourceTabs).toMatchObject([{ id: 1, name: 'New search', smart: true }]);

    act(() => hook.result.current.newSoundTab());
    act(() => hook.result.current.openUcsCategoryTab('DOORS'));
    expect(hook.result.current.sourceTabs.map((tab) => tab.name)).toEqual(['New search', 'New search', 'UCS · DOORS']);
    expect(hook.result.current.activeTab).toBe(2);
    act(() => hook.result.current.closeSoundTabAt(2));
    expect(selection.onTabClosed).toHaveBeenCalledWith(3);
    expect(hook.result.current.activeTab).toBe(1);
    expect(entries.map((entry) => entry.label)).toEqual(['New sound search', 'Open UCS · DOORS', 'Close UCS · DOORS']);
    expect(selection.setSelectedKeys).toHaveBeenCalled();

    // Back over the close brings the UCS tab back, active.
    const last = entries[entries.length - 1];
    if (!last) throw new Error('no entry');
    act(() => void applyNavigationEntry(last, 'back'));
    expect(hook.result.current.sourceTabs.map((tab) => tab.id)).toEqual([1, 2, 3]);
    expect(hook.result.current.activeTab).toBe(2);
    stop();
  });

  it('records a committed patch with snapshots and without result rows', () => {
    const { hook, entries, stop } = renderTabs();
    act(() => hook.result.current.updateActiveSoundTab({ resultRows: [] }));
    act(() => hook.result.current.commitSoundTabPatch('Search sounds', { query: 'rain', name: 'Search: rain' }));
    const change = entries[0]?.changes[0];
    expect(change?.scope).toBe('sounds.tab-state');
    expect(change?.to).toMatchObject({ id: 1, query: 'rain' });
    expect(change?.to).not.toHaveProperty('resultRows');
    act(() => void applyNavigationEntry(entries[0] as NavigationEntry, 'back'));
    expect(hook.result.current.activeSoundTab).toMatchObject({ query: '', resultRows: null });
    stop();
  });

  it('ends the work of the tabs the history takes away or puts back in another state', () => {
    const { hook, entries, selection, stop } = renderTabs();
    act(() => hook.result.current.commitSoundTabPatch('Search sounds', { query: 'rain', name: 'Search: rain' }));
    act(() => hook.result.current.newSoundTab());
    // Back over the new tab takes tab 2 away; tab 1 is as it was.
    act(() => void applyNavigationEntry(entries[1] as NavigationEntry, 'back'));
    expect(selection.onTabClosed.mock.calls).toEqual([[2]]);
    expect(selection.onTabRestored).not.toHaveBeenCalled();
    // Back over the search puts tab 1's earlier state back.
    act(() => void applyNavigationEntry(entries[0] as NavigationEntry, 'back'));
    expect(selection.onTabRestored.mock.calls).toEqual([[1]]);
    // A new tab gets the id 2 again and shows find-similar results; forward over the first "new
    // tab" puts both tabs back as they were then.
    act(() => hook.result.current.newSoundTab());
    act(() => hook.result.current.updateActiveSoundTab({ name: 'Similar: Rain.wav', findSimilarActive: true }));
    selection.onTabRestored.mockClear();
    act(() => void applyNavigationEntry(entries[1] as NavigationEntry, 'forward'));
    expect(selection.onTabRestored.mock.calls).toEqual([[1], [2]]);
    expect(selection.onTabClosed.mock.calls).toEqual([[2]]);
    stop();
  });

  it('reuses an untouched UCS tab without a history entry of its own list', () => {
    const { hook, entries, stop } = renderTabs();
    act(() => hook.result.current.openUnclassifiedUcsTab());
    act(() => hook.result.current.navigateToSoundTab(0));
    act(() => hook.result.current.openUnclassifiedUcsTab());
    expect(hook.result.current.sourceTabs).toHaveLength(2);
    expect(hook.result.current.activeTab).toBe(1);
    expect(entries.map((entry) => entry.changes[0]?.scope)).toEqual(['sounds.tabs', 'sounds.tab', 'sounds.tab']);
    stop();
  });
});

describe('moving to another tab', () => {
  type Tabs = ReturnType<typeof renderTabs>;
  const suspends = vi.fn();
  beforeEach(() => window.addEventListener(pageEvents.suspendAudioPreview, suspends));
  afterEach(() => window.removeEventListener(pageEvents.suspendAudioPreview, suspends));
  function clearCalls({ selection }: Tabs) {
    for (const clear of [selection.setSelectedSound, selection.setSelectedKeys, selection.setAnchorIndex, suspends]) clear.mockClear();
  }

  it.each([
    ['by a click on it', (tabs: Tabs) => tabs.hook.result.current.navigateToSoundTab(0)],
    [
      'by a step back in the history',
      (tabs: Tabs) => {
        act(() => tabs.hook.result.current.navigateToSoundTab(0));
        act(() => tabs.hook.result.current.navigateToSoundTab(1));
        const step = tabs.entries.at(-1);
        if (!step) throw new Error('no entry');
        clearCalls(tabs);
        void applyNavigationEntry(step, 'back');
      },
    ],
  ])('%s stops previews and leaves the selection to the page', (_how, move) => {
    const tabs = renderTabs();
    const { hook, selection, stop } = tabs;
    act(() => hook.result.current.newSoundTab());
    clearCalls(tabs);
    act(() => move(tabs));
    expect(hook.result.current.activeTab).toBe(0);
    expect(suspends).toHaveBeenCalledTimes(1);
    expect([selection.setSelectedSound, selection.setSelectedKeys, selection.setAnchorIndex].map((clear) => clear.mock.calls.length)).toEqual([0, 0, 0]);
    stop();
  });
});

describe('useSettledQuery', () => {
  it('follows the effective query 200 ms after its last change, and at once on a tab change', () => {
    vi.useFakeTimers();
    const hook = renderHook(({ query, tabId }) => useSettledQuery(query, tabId), { initialProps: { query: '', tabId: 1 } });
    hook.rerender({ query: 'ra', tabId: 1 });
    act(() => void vi.advanceTimersByTime(150));
    hook.rerender({ query: 'rain', tabId: 1 });
    act(() => void vi.advanceTimersByTime(150));
    expect(hook.result.current).toBe('');
    act(() => void vi.advanceTimersByTime(50));
    expect(hook.result.current).toBe('rain');
    hook.rerender({ query: 'wind', tabId: 2 });
    expect(hook.result.current).toBe('wind');
  });
});
