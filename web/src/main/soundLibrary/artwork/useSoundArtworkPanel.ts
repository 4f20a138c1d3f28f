// The sound library's pictures beyond the table: the inspector's Images tab (the artworks query of
// the tab's search, or the tab's own rows) and the image groups it and the waveform's artwork
// open, through `sounds.artwork.openSelected` or a gallery card.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo } from 'react';
import { useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import { useSoundArtworks } from '../soundLibraryQueries';
import type { SoundArtworksParams, SoundSearchParams } from '../soundLibraryTypes';
import { toSoundRow, type SoundRow } from '../soundRow';
import type { SoundTab } from '../soundTabs';
import type { ArtworkGalleryProps, GalleryAsset } from './ArtworkGallery';
import { openImageGroupTab } from './openImageGroupTab';

const artworksPageSize = 24;

interface NextPages {
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  fetchNextPage: () => Promise<unknown>;
}

export interface SoundArtworkPanelInput {
  active: boolean;
  /** The inspector is shown on its Images tab. */
  imagesTabShown: boolean;
  /** The search request of the active tab. */
  params: SoundSearchParams;
  tab: SoundTab;
  imageGroup: boolean;
  displayedRows: readonly SoundRow[];
  /** The tab's search has settled: no smart search runs, nothing is fetched or refined. */
  searchSettled: boolean;
  /** The search fetches or refines (the gallery waits for it). */
  searchBusy: boolean;
  imageGroupPages: NextPages;
  resultsScopeKey: string;
  scopedIds: number[] | null;
  selectedSound: SoundRow | null;
  sourceTabsRef: { current: SoundTab[] };
  activeTabRef: { current: number };
  navigateToSoundTab: (index: number) => void;
  navigateSoundTabs: (label: string, tabs: SoundTab[], activeIndex: number) => void;
}

const galleryAsset = (row: SoundRow): GalleryAsset => ({ id: Number(row.id), name: row.name, artworkKey: row.artworkKey, hasArtwork: row.hasArtwork });

/** The inputs of the Images tab's gallery; registers `sounds.artwork.openSelected`. */
export function useSoundArtworkPanel(input: SoundArtworkPanelInput): ArtworkGalleryProps {
  const { active, params, tab, imageGroup, displayedRows, scopedIds, selectedSound, sourceTabsRef, activeTabRef, navigateToSoundTab, navigateSoundTabs } = input;
  const queryClient = useQueryClient();
  const artworksParams = useMemo<SoundArtworksParams>(() => {
    const { shuffleSeed: _shuffle, sortBy: _sortBy, sortDir: _sortDir, ...rest } = params;
    return { ...rest, pageSize: artworksPageSize };
  }, [params]);
  const showsQueryResults = tab.resultRows === null && !imageGroup;
  const artworksQuery = useSoundArtworks(artworksParams, active && input.imagesTabShown && showsQueryResults && input.searchSettled);

  // Query results: the shown rows with artwork, then one record per artwork key of the artworks
  // query; frozen rows and image groups: the shown rows.
  const assets = useMemo<GalleryAsset[]>(() => {
    if (!showsQueryResults) return displayedRows.map(galleryAsset);
    const seenKeys = new Set<string>();
    const list = displayedRows.filter((row) => row.artworkKey && row.hasArtwork !== false).map(galleryAsset);
    for (const asset of list) seenKeys.add(asset.artworkKey as string);
    for (const page of artworksQuery.data?.pages ?? []) {
      for (const record of page.records) {
        const row = toSoundRow(record);
        if (!row.artworkKey || seenKeys.has(row.artworkKey)) continue;
        seenKeys.add(row.artworkKey);
        list.push({ ...galleryAsset(row), hasArtwork: true });
      }
    }
    return list;
  }, [showsQueryResults, displayedRows, artworksQuery.data]);

  const openImageGroup = useCallback(
    (asset: { id: number; name: string }, groupKey?: string | null) =>
      void openImageGroupTab(
        {
          tabs: () => sourceTabsRef.current,
          activeTab: sourceTabsRef.current[activeTabRef.current] ?? tab,
          scopedIds,
          queryClient,
          navigateToSoundTab,
          navigateSoundTabs,
          showToast: (message) => emitPageEvent(pageEvents.toast, { message }),
        },
        asset,
        groupKey,
      ),
    [sourceTabsRef, activeTabRef, tab, scopedIds, queryClient, navigateToSoundTab, navigateSoundTabs],
  );
  const selectedId = selectedSound ? Number(selectedSound.id) : Number.NaN;
  useCommandHandler('sounds.artwork.openSelected', {
    run: () => {
      if (selectedSound && Number.isFinite(selectedId)) openImageGroup({ id: selectedId, name: selectedSound.name });
    },
    active: () => active,
    enabled: () => Number.isFinite(selectedId),
  });

  const paging = showsQueryResults ? artworksQuery : input.imageGroupPages;
  return {
    assets,
    hasNextPage: paging.hasNextPage,
    isFetchingNextPage: paging.isFetchingNextPage,
    isLoading: showsQueryResults && (artworksQuery.data === undefined || input.searchBusy),
    onLoadMore: () => void paging.fetchNextPage(),
    onOpen: openImageGroup,
    scopeKey: showsQueryResults
      ? `indexed:${tab.id}:${JSON.stringify(artworksParams)}`
      : `${input.resultsScopeKey}:${tab.id}:${tab.resultRows ? tab.resultRows.map((row) => row.id).join(',') : 'group'}`,
  };
}
