// The sidebar's open state and width: stored on every change, the open state also a navigation
// scope, so that closing or opening it is a step Back can undo.
import { useCallback, useEffect, useState } from 'react';
import { recordNavigation, useNavigationScope } from '../design-shell';
import { receivedFields } from '../desktopShell';
import { readSidebarState, writeSidebarState, type SidebarState } from './sidebarState';

export interface SidebarControls {
  sidebar: SidebarState;
  toggleSidebar: () => void;
  resizeSidebar: (width: number) => void;
}

export function useSidebar(): SidebarControls {
  const [sidebar, setSidebar] = useState<SidebarState>(readSidebarState);
  useEffect(() => writeSidebarState(sidebar), [sidebar]);

  const setOpen = useCallback((open: boolean) => setSidebar((current) => (current.open === open ? current : { ...current, open })), []);
  const current = useNavigationScope('app.sidebar', { open: sidebar.open }, (value) => setOpen(receivedFields<{ open: boolean }>(value).open !== false));

  const toggleSidebar = useCallback(() => {
    const open = !current().open;
    recordNavigation({ label: open ? 'Open sidebar' : 'Close sidebar', changes: [{ scope: 'app.sidebar', from: { open: !open }, to: { open } }] });
    setOpen(open);
  }, [current, setOpen]);

  const resizeSidebar = useCallback((width: number) => setSidebar((state) => ({ ...state, width })), []);

  return { sidebar, toggleSidebar, resizeSidebar };
}
