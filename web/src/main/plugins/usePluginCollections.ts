// The browser's collections kept in web storage: the workspace (chain, recent, hidden, channel
// choices, view), the folders and the filter chips. Folder changes are written before they show.
import { useCallback, useState } from 'react';
import { normaliseChips, type ChipState } from './filterChips';
import {
  readChipGroups,
  readChipOrder,
  readFilterEntries,
  readFolderSelection,
  readFolderStore,
  readWorkspace,
  writeChipGroups,
  writeChipOrder,
  writeFilterEntries,
  writeFolderSelection,
  writeFolderStore,
  writeWorkspace,
  type PluginFolderStore,
  type PluginWorkspace,
} from './pluginStorage';

function readChips(folders: PluginFolderStore): ChipState {
  return normaliseChips({ entries: readFilterEntries(), folder: readFolderSelection(folders.folders), order: readChipOrder(), groups: readChipGroups() });
}

export function usePluginCollections() {
  const [workspace, setWorkspaceState] = useState<PluginWorkspace>(() => readWorkspace());
  const [folderStore, setFolderStore] = useState<PluginFolderStore>(() => readFolderStore());
  const [chips, setChipsState] = useState<ChipState>(() => readChips(folderStore));

  const updateWorkspace = useCallback((change: (current: PluginWorkspace) => PluginWorkspace) => {
    setWorkspaceState((current) => {
      const next = change(current);
      writeWorkspace(next);
      return next;
    });
  }, []);

  /** Writes the folders first; answers false (and changes nothing) when the write fails. */
  const saveFolders = useCallback((next: PluginFolderStore): boolean => {
    if (!writeFolderStore(next)) return false;
    setFolderStore(next);
    return true;
  }, []);

  const setChips = useCallback((change: (current: ChipState) => ChipState) => {
    setChipsState((current) => {
      const next = normaliseChips(change(current));
      writeFilterEntries(next.entries);
      writeFolderSelection(next.folder);
      writeChipOrder(next.order);
      writeChipGroups(next.groups);
      return next;
    });
  }, []);

  return { workspace, updateWorkspace, folderStore, saveFolders, chips, setChips };
}
