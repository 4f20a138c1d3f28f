// Playlists opened from the sidebar or the tray. The request is kept from the moment it is sent,
// also when the page that opens it is not there yet (the sound library renders its page only once
// first shown), until the page takes it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listenPageEvent, pageEvents } from '../../desktopShell';
import { openPlaylistSoundTab, type SoundTab } from './soundTabs';

export interface PlaylistOpenRequest {
  playlistId: unknown;
  name: unknown;
}

export interface PlaylistOpenRequests {
  pending: PlaylistOpenRequest | null;
  /** The page has opened the request; a newer one stays pending. */
  take: (request: PlaylistOpenRequest) => void;
}

/** Listens for the whole life of the module, shown or not. */
export function usePlaylistOpenRequests(): PlaylistOpenRequests {
  const [pending, setPending] = useState<PlaylistOpenRequest | null>(null);
  useEffect(() => listenPageEvent(pageEvents.openPlaylist, (detail) => setPending({ playlistId: detail.playlistId, name: detail.name })), []);
  const take = useCallback((request: PlaylistOpenRequest) => setPending((current) => (current === request ? null : current)), []);
  return { pending, take };
}

export interface PlaylistTabOperations {
  sourceTabsRef: { current: SoundTab[] };
  navigateToSoundTab: (index: number) => void;
  navigateSoundTabs: (label: string, tabs: SoundTab[], activeIndex: number) => void;
}

/** Opens each pending request as a playlist tab (or switches to the tab that shows it). */
export function useOpenRequestedPlaylists(requests: PlaylistOpenRequests, tabs: PlaylistTabOperations): void {
  const { pending, take } = requests;
  const latest = useRef(tabs);
  latest.current = tabs;
  useEffect(() => {
    if (!pending) return;
    take(pending);
    const { sourceTabsRef, navigateToSoundTab, navigateSoundTabs } = latest.current;
    const result = openPlaylistSoundTab(sourceTabsRef.current, pending.playlistId, pending.name);
    if (!result) return;
    if (result.tabs.length === sourceTabsRef.current.length) navigateToSoundTab(result.activeIndex);
    else navigateSoundTabs(`Open ${result.name}`, result.tabs, result.activeIndex);
  }, [pending, take]);
}
