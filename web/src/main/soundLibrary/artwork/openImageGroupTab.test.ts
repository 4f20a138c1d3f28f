import { QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fetchImageGroup } from '../soundLibraryApi';
import { soundLibraryKeys } from '../soundLibraryKeys';
import type { ImageGroupPage } from '../soundLibraryTypes';
import { createSoundTab, type SoundTab } from '../soundTabs';
import { openImageGroupFailedMessage, openImageGroupTab } from './openImageGroupTab';

vi.mock('../soundLibraryApi', () => ({ fetchImageGroup: vi.fn() }));
const fetchGroup = vi.mocked(fetchImageGroup);
afterEach(() => fetchGroup.mockReset());

const page = (groupKey: string): ImageGroupPage => ({ groupKey, records: [], total: 3, next_cursor: null, indexComplete: true });
const groupTab = (id: number, key: string): SoundTab => ({ ...createSoundTab(id, `Image · ${key}`, false), imageGroupKey: key, imageGroupSeedAssetId: 9, imageGroupDatabaseIds: [1] });

function target(initial: SoundTab[]) {
  let tabs = initial;
  const navigated: number[] = [];
  const opened: Array<{ label: string; tabs: SoundTab[]; index: number }> = [];
  const toasts: string[] = [];
  const queryClient = new QueryClient();
  return {
    navigated,
    opened,
    toasts,
    queryClient,
    setTabs: (next: SoundTab[]) => {
      tabs = next;
    },
    value: {
      tabs: () => tabs,
      activeTab: initial[0] as SoundTab,
      scopedIds: [1, 2],
      queryClient,
      navigateToSoundTab: (index: number) => navigated.push(index),
      navigateSoundTabs: (label: string, next: SoundTab[], index: number) => opened.push({ label, tabs: next, index }),
      showToast: (message: string) => toasts.push(message),
    },
  };
}

describe('opening the sounds that share an image', () => {
  it('activates a tab that already shows the given group without asking the sidecar', async () => {
    const t = target([createSoundTab(1, 'Search'), groupTab(2, 'art-7')]);
    await openImageGroupTab(t.value, { id: 9, name: 'Bell.wav' }, 'art-7');
    expect(t.navigated).toEqual([1]);
    expect(fetchGroup).not.toHaveBeenCalled();
  });

  it('activates the tab of the group the sidecar names, read after its answer', async () => {
    const t = target([createSoundTab(1, 'Search')]);
    fetchGroup.mockImplementation(async () => {
      t.setTabs([createSoundTab(1, 'Search'), groupTab(3, 'art-7')]);
      return page('art-7');
    });
    await openImageGroupTab(t.value, { id: 9, name: 'Bell.wav' });
    expect(t.navigated).toEqual([1]);
    expect(t.opened).toEqual([]);
  });

  it('adds a tab for a new group to the tabs as they are once the group arrives, with its first page cached', async () => {
    const t = target([createSoundTab(1, 'Search')]);
    const opened = createSoundTab(2, 'Opened meanwhile');
    fetchGroup.mockImplementation(async () => {
      t.setTabs([createSoundTab(1, 'Search'), opened]);
      return page('art-8');
    });
    await openImageGroupTab(t.value, { id: 9, name: 'Temple Bell.wav' });
    expect(fetchGroup).toHaveBeenCalledWith(9, { pageSize: 100, databaseIds: [1, 2] });
    expect(t.opened).toHaveLength(1);
    const [entry] = t.opened;
    expect(entry?.label).toBe('Open sounds using Temple Bell.wav');
    expect(entry?.tabs.map((tab) => tab.name)).toEqual(['Search', 'Opened meanwhile', 'Image · Temple Bell']);
    expect(entry?.tabs[2]).toMatchObject({ id: 3, imageGroupKey: 'art-8', imageGroupSeedAssetId: 9, imageGroupDatabaseIds: [1, 2], smart: false });
    expect(entry?.index).toBe(2);
    expect(t.queryClient.getQueryData(soundLibraryKeys.imageGroup(9, [1, 2]))).toEqual({ pages: [page('art-8')], pageParams: [null] });
  });

  it('says so when the group cannot be fetched, and does nothing for an empty scope', async () => {
    const t = target([createSoundTab(1, 'Search')]);
    fetchGroup.mockRejectedValue(new Error('gone'));
    await openImageGroupTab(t.value, { id: 9, name: 'Bell.wav' }, 'art-unknown');
    expect(t.toasts).toEqual([openImageGroupFailedMessage]);

    fetchGroup.mockClear();
    await openImageGroupTab({ ...t.value, scopedIds: [] }, { id: 9, name: 'Bell.wav' });
    expect(fetchGroup).not.toHaveBeenCalled();
    expect(t.toasts).toHaveLength(1);
  });
});
