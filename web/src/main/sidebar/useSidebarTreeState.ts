// The open and closed parts of the tree: kept in memory and as the navigation scope
// "sidebar.tree", so that Back and Forward reopen what was open.
import { useCallback, useState } from 'react';
import { recordNavigation, useNavigationScope } from '../../design-shell';
import { receivedFields } from '../../desktopShell';
import { initialSidebarTreeState, type SidebarTreeState } from './assetsTypes';

export type SidebarSectionName = 'databases' | 'pinned' | 'library';

const sectionFlag = { databases: 'databasesOpen', pinned: 'pinnedOpen', library: 'libraryOpen' } as const;

function treeStateOf(value: unknown): SidebarTreeState | null {
  const fields = receivedFields<SidebarTreeState>(value);
  const { databasesOpen, pinnedOpen, libraryOpen, folderOpen } = fields;
  if (typeof databasesOpen !== 'boolean' || typeof pinnedOpen !== 'boolean' || typeof libraryOpen !== 'boolean') return null;
  const folders: Record<string, boolean> = {};
  for (const [id, open] of Object.entries(receivedFields<Record<string, boolean>>(folderOpen))) {
    if (typeof open === 'boolean') folders[id] = open;
  }
  return { databasesOpen, pinnedOpen, libraryOpen, folderOpen: folders };
}

export interface SidebarTreeControls {
  tree: SidebarTreeState;
  /** A change the user made, recorded as one navigation entry. */
  changeTree: (label: string, next: (current: SidebarTreeState) => SidebarTreeState) => void;
  /** A change made for the user (reveal, drag, create), not recorded. */
  adjustTree: (next: (current: SidebarTreeState) => SidebarTreeState) => void;
  toggleSection: (section: SidebarSectionName) => void;
}

export function useSidebarTreeState(): SidebarTreeControls {
  const [tree, setTree] = useState<SidebarTreeState>(initialSidebarTreeState);
  const current = useNavigationScope('sidebar.tree', tree, (value) => {
    const next = treeStateOf(value);
    if (next) setTree(next);
  });

  const changeTree = useCallback(
    (label: string, next: (current: SidebarTreeState) => SidebarTreeState) => {
      const from = current();
      const to = next(from);
      recordNavigation({ label, changes: [{ scope: 'sidebar.tree', from, to }] });
      setTree(to);
    },
    [current],
  );
  const adjustTree = useCallback((next: (current: SidebarTreeState) => SidebarTreeState) => setTree(next), []);
  const toggleSection = useCallback(
    (section: SidebarSectionName) => {
      const flag = sectionFlag[section];
      changeTree(`Toggle ${section} section`, (state) => ({ ...state, [flag]: !state[flag] }));
    },
    [changeTree],
  );
  return { tree, changeTree, adjustTree, toggleSection };
}

export const withFoldersOpen = (state: SidebarTreeState, ids: readonly number[]): SidebarTreeState => {
  if (ids.every((id) => state.folderOpen[String(id)] === true)) return state;
  const folderOpen = { ...state.folderOpen };
  for (const id of ids) folderOpen[String(id)] = true;
  return { ...state, folderOpen };
};
