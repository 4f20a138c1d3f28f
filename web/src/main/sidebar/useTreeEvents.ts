// The window events the tree follows: chats whose answer is being written, and the tray's
// request to reveal a folder.
import { useEffect, useRef, useState } from 'react';
import { listenPageEvent, pageEvents } from '../../desktopShell';
import type { AssetFolderRecord, SidebarTreeState } from './assetsTypes';
import { folderAncestry } from './sidebarTreeModel';
import { withFoldersOpen } from './useSidebarTreeState';

/** The ids of the chats whose answer is being written. */
export function useGeneratingChats(): ReadonlySet<number> {
  const [generating, setGenerating] = useState<ReadonlySet<number>>(() => new Set());
  useEffect(
    () =>
      listenPageEvent(pageEvents.chatOutputState, ({ chatId, active }) => {
        if (typeof chatId !== 'number' || !Number.isFinite(chatId) || chatId <= 0) return;
        setGenerating((held) => {
          if (held.has(chatId) === (active === true)) return held;
          const next = new Set(held);
          if (active === true) next.add(chatId);
          else next.delete(chatId);
          return next;
        });
      }),
    [],
  );
  return generating;
}

/** Opens an existing folder with its ancestors and both entry sections, then scrolls it into view. */
export function useFolderReveal(folders: readonly AssetFolderRecord[] | undefined, adjustTree: (next: (state: SidebarTreeState) => SidebarTreeState) => void): void {
  const latest = useRef(folders);
  latest.current = folders;
  useEffect(
    () =>
      listenPageEvent(pageEvents.trayOpenSidebarItem, ({ kind, id }) => {
        if (kind !== 'folder' || typeof id !== 'number' || !Number.isInteger(id) || id <= 0) return;
        const chain = folderAncestry(latest.current ?? [], id);
        if (chain.length === 0) return;
        adjustTree((state) => withFoldersOpen({ ...state, pinnedOpen: true, libraryOpen: true }, chain));
        window.requestAnimationFrame(() => {
          document.querySelector(`[data-asset-drop-kind="folder"][data-asset-drop-id="${id}"]`)?.scrollIntoView({ block: 'nearest' });
        });
      }),
    [adjustTree],
  );
}
