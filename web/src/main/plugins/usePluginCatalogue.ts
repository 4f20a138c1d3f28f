// The browser's catalogue: one load at a time, the refresh policy on activation, the hardware
// poll, reloads on `quillarby:plugins-changed`, and the builds that are new since the last load.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { listenPageEvent, pageEvents } from '../../desktopShell';
import { hardwarePollMs, loadOnActivation, reloadDelayMs, updateKnownPlugins } from './libraryRefresh';
import { fetchPluginHardware, fetchPluginLibrary, scanPlugins } from './pluginsApi';
import { readKnownPlugins, writeKnownPlugins } from './pluginStorage';
import { scanReason, type PluginLibrary, type PluginRecord } from './pluginTypes';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface PluginCatalogue {
  library: PluginLibrary | null;
  loading: boolean;
  notice: string | null;
  setNotice: Dispatch<SetStateAction<string | null>>;
  newIds: string[];
  dismissNew: () => void;
  /**
   * Loads (or scans); answers the library, or null when it failed or another load runs. A scan
   * that says why it could list nothing puts its reason on the notice line.
   */
  load: (scan?: boolean) => Promise<PluginLibrary | null>;
  /** Replaces records with answered ones. */
  replaceRecords: (records: PluginRecord[]) => void;
  setLibrary: (library: PluginLibrary) => void;
}

export function usePluginCatalogue(active: boolean, onChanged: () => void): PluginCatalogue {
  const [library, setLibraryState] = useState<PluginLibrary | null>(null);
  const [loading, setLoading] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [newIds, setNewIds] = useState<string[]>([]);
  const running = useRef(false);
  const lastSuccess = useRef<number | null>(null);
  const known = useRef<string[] | null | undefined>(undefined);
  const mounted = useRef(true);
  const newIdsRef = useRef<string[]>([]);

  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const setLibrary = useCallback((next: PluginLibrary) => {
    const ids = next.plugins.map((record) => record.id);
    if (known.current === undefined) known.current = readKnownPlugins();
    const updated = updateKnownPlugins(known.current, ids, newIdsRef.current);
    known.current = updated.known;
    writeKnownPlugins(updated.known);
    newIdsRef.current = updated.newIds;
    setNewIds(updated.newIds);
    setLibraryState(next);
  }, []);

  const load = useCallback(
    async (scan = false): Promise<PluginLibrary | null> => {
      if (running.current) return null;
      running.current = true;
      if (scan || lastSuccess.current === null) setLoading(true);
      try {
        const answer = scan ? await scanPlugins() : await fetchPluginLibrary();
        if (!mounted.current) return null;
        lastSuccess.current = Date.now();
        setLibrary(answer);
        const reason = scan ? scanReason(answer) : null;
        if (reason) setNotice(reason);
        return answer;
      } catch (error) {
        if (mounted.current) setNotice(messageOf(error));
        return null;
      } finally {
        running.current = false;
        if (mounted.current) setLoading(false);
      }
    },
    [setLibrary],
  );

  const replaceRecords = useCallback((records: PluginRecord[]) => {
    const byId = new Map(records.map((record) => [record.id, record]));
    setLibraryState((current) => (current ? { ...current, plugins: current.plugins.map((record) => byId.get(record.id) ?? record) } : current));
  }, []);

  const dismissNew = useCallback(() => {
    newIdsRef.current = [];
    setNewIds([]);
  }, []);

  useEffect(() => {
    if (!active) return undefined;
    const decision = loadOnActivation(lastSuccess.current, Date.now(), running.current);
    if (decision === 'now') void load();
    const timer = decision === 'soon' ? window.setTimeout(() => void load(), reloadDelayMs) : undefined;
    let previous: string | null = null;
    const poll = window.setInterval(() => {
      fetchPluginHardware()
        .then((answer) => {
          const text = JSON.stringify(answer);
          if (previous !== null && text !== previous) void load();
          previous = text;
        })
        .catch(() => undefined);
    }, hardwarePollMs);
    return () => {
      window.clearTimeout(timer);
      window.clearInterval(poll);
    };
  }, [active, load]);

  const changed = useRef(onChanged);
  changed.current = onChanged;
  useEffect(
    () =>
      listenPageEvent(pageEvents.pluginsChanged, () => {
        void load();
        changed.current();
      }),
    [load],
  );

  return { library, loading, notice, setNotice, newIds, dismissNew, load, replaceRecords, setLibrary };
}
