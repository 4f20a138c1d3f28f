// The tray's pinned and recent lists, loaded from the assets summary and the local recent list.
import { useCallback, useRef, useState } from 'react';
import { fetchAssetsSummary } from '../desktopShell';
import { buildTrayLists, readTrayRecent, type TrayMenuItem } from '../trayMenuData';

export interface TrayListsState {
  pinned: TrayMenuItem[];
  recent: TrayMenuItem[];
  /** The first load has not ended yet. */
  loading: boolean;
  /** The last load, or the last height report, failed. */
  loadFailed: boolean;
  setLoadFailed: (failed: boolean) => void;
  load: () => Promise<void>;
}

export function useTrayLists(): TrayListsState {
  const [pinned, setPinned] = useState<TrayMenuItem[]>([]);
  const [recent, setRecent] = useState<TrayMenuItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  // Only the latest load may change the lists: an older answer arriving late is dropped.
  const latestLoad = useRef(0);

  const load = useCallback(async () => {
    latestLoad.current += 1;
    const thisLoad = latestLoad.current;
    setLoadFailed(false);
    try {
      const summary = await fetchAssetsSummary();
      const lists = buildTrayLists(summary, readTrayRecent());
      if (thisLoad !== latestLoad.current) return;
      setPinned(lists.pinned);
      setRecent(lists.recent);
    } catch {
      if (thisLoad === latestLoad.current) setLoadFailed(true);
    } finally {
      setLoading(false);
    }
  }, []);

  return { pinned, recent, loading, loadFailed, setLoadFailed, load };
}
