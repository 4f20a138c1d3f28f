// The sound library page: search tabs, the search request of the active tab, result assembly and
// paging, smart-search progress, the result table with its column menu and the inspector.
import { useQueryClient, type InfiniteData } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useFollowedAutoPlay } from '../../design-shell/autoPlaySetting';
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { suspendAudioPreview } from '../../design-shell/sound';
import { speedToPlaybackRate } from '../../design-shell/waveformView';
import { listenPageEvent, pageEvents, useLang } from '../../desktopShell';
import { ArtworkGallery } from './artwork/ArtworkGallery';
import { useSoundArtworkPanel } from './artwork/useSoundArtworkPanel';
import { SoundImage } from './artwork/SoundImage';
import { MetadataInspector } from './MetadataInspector';
import { SmartSearchFlightWatcher } from './SmartSearchFlightWatcher';
import { SmartSearchStatusRows } from './SmartSearchStatusRows';
import { SoundColumnMenu } from './SoundColumnMenu';
import { SoundInspectorUcs } from './SoundInspectorUcs';
import { SoundResultTable } from './SoundResultTable';
import { SoundSearchBar } from './SoundSearchBar';
import { SoundTabStrip } from './SoundTabStrip';
import { soundColumnsById } from './soundColumns';
import { sortSoundRows } from './soundCellContent';
import { soundLibraryKeys, useImageGroup, useSoundAsset, useSoundSearch } from './soundLibraryQueries';
import type { ImageGroupPage, SoundSearchPage, SoundSearchParams } from './soundLibraryTypes';
import { resultRowsHeldBack, rowsOfPages, tabResultRows, tabSwitchLoading } from './soundResultRows';
import type { SoundRow } from './soundRow';
import { soundScopeCountText } from './soundScopeCount';
import { smartSearchState } from './smartSearchState';
import { effectiveSoundQuery, isImageGroupTab, isSameSubmittedQuery, searchSubmitPatch } from './soundTabs';
import { usePlaylistOpenRequests, useOpenRequestedPlaylists, type PlaylistOpenRequests } from './playlistOpenRequests';
import { useScopedDatabases } from './useScopedDatabases';
import { useGhostRows } from './useGhostRows';
import { RenderedRowsFollower } from './RenderedRowsFollower';
import { createRenderedRowsStore } from './useResultPaging';
import { useSettledQuery } from './useSettledQuery';
import { smartFlightFilters, useSmartSearchFlights } from './useSmartSearchFlights';
import { useSoundColumnCommands } from './useSoundColumnCommands';
import { useSoundColumnLayout } from './useSoundColumnLayout';
import { useSoundInspectorPanel } from './useSoundInspectorPanel';
import { useSoundTabCommands } from './useSoundTabCommands';
import { useSoundTabs } from './useSoundTabs';
import { SoundDragOverlay } from './actions/SoundDragOverlay';
import { SoundPathCrumbs } from './actions/SoundPathCrumbs';
import { SoundRowMenuHost } from './actions/SoundRowMenuHost';
import { useSaveSoundMetadata } from './actions/useSaveSoundMetadata';
import { useSoundActions } from './actions/useSoundActions';
import { useSoundRowDrag } from './actions/useSoundRowDrag';
import type { SoundTransportSeam } from './actions/soundTransportSeam';
import { useSoundSendOut } from './sendOut/useSoundSendOut';
import { useImportRunning } from './imports/useImportRunning';
import { useSoundSelection } from './selection/useSoundSelection';
import { SoundTransportBar } from './transport/SoundTransportBar';
import { SoundWavePanel } from './transport/SoundWavePanel';
import { useSoundTransportPlayer } from './transport/useSoundTransportPlayer';
import { FindSimilarControl } from './findSimilar/FindSimilarControl';
import { useTabFindSimilar } from './findSimilar/useTabFindSimilar';
import { TakeRecorderWidget } from './recorder/TakeRecorderWidget';
import { useTakeRecorder } from './recorder/useTakeRecorder';
import { SoundImportHost, type SoundImportStart } from './imports/SoundImportHost';
import './SoundLibraryModule.css';

const pageSize = 100;
const databaseRefetchDelayMs = 1000;
const noRows: readonly SoundRow[] = [];

/**
 * The sound library page. It stays mounted while other modules are shown; until it is first shown
 * it renders an empty page and sends no request.
 */
export function SoundLibraryModule({ active = true }: { active?: boolean }) {
  const [shown, setShown] = useState(active);
  useEffect(() => {
    if (active) setShown(true);
  }, [active]);
  // A scan asked for before the page was first shown brings the page (and its imports) up.
  const [earlyImport, setEarlyImport] = useState<SoundImportStart | null>(null);
  useEffect(() => {
    if (shown) return undefined;
    return listenPageEvent(pageEvents.soundImportStart, (detail) => {
      setEarlyImport(detail);
      setShown(true);
    });
  }, [shown]);
  // A playlist opened before the page was first shown waits here until the page takes it.
  const playlistRequests = usePlaylistOpenRequests();
  if (!shown && !active) return <div className="ds-module-page sound-page inspector-hidden" />;
  return (
    <>
      <SoundLibraryPage active={active} playlistRequests={playlistRequests} />
      <SoundImportHost earlyImport={earlyImport} />
    </>
  );
}

function SoundLibraryPage({ active, playlistRequests }: { active: boolean; playlistRequests: PlaylistOpenRequests }) {
  const { t, lang } = useLang();
  const queryClient = useQueryClient();
  const { executeCommand } = useCommandSystem();
  const [selectedKeys, setSelectedKeys] = useState<Set<string>>(() => new Set());
  const [selectedSound, setSelectedSound] = useState<SoundRow | null>(null);
  const [anchorIndex, setAnchorIndex] = useState(0);
  // What ends with a tab that is closed, or that the history takes away or puts back (set below).
  const tabEndsRef = useRef({ closed: (_tabId: number) => {}, restored: (_tabId: number) => {} });

  const tabs = useSoundTabs({
    setAnchorIndex,
    setSelectedKeys,
    setSelectedSound,
    t,
    onTabClosed: (tabId) => tabEndsRef.current.closed(tabId),
    onTabRestored: (tabId) => tabEndsRef.current.restored(tabId),
  });
  const tab = tabs.activeSoundTab;
  const effectiveQuery = effectiveSoundQuery(tab);
  const settledQuery = useSettledQuery(effectiveQuery, tab.id);
  const imageGroup = isImageGroupTab(tab);
  const smartRequested = tab.smart && effectiveQuery !== '' && tab.resultRows === null && !imageGroup;
  const { commitSoundTabPatch, updateActiveSoundTab, activeTabRef, sourceTabsRef, navigateToSoundTab, closeSoundTabAt, navigateSoundTabs, setSmartSearchNotices } = tabs;

  const clearSelection = useCallback(() => {
    setSelectedSound(null);
    setSelectedKeys(new Set());
    setAnchorIndex(0);
  }, []);

  const { databases, listLoaded, scopedIds, scopeKey, unusableDatabaseIds } = useScopedDatabases();

  const params = useMemo<SoundSearchParams>(() => {
    const smart = tab.smart && settledQuery !== '';
    const smartRanking = smart && tab.resultRows === null && !imageGroup;
    return {
      pageSize,
      databaseIds: tab.playlistId !== null ? null : scopedIds,
      folderPrefix: tab.folderPrefix,
      filters: tab.filters,
      playlistId: tab.playlistId,
      shuffleSeed: tab.shuffleSeed,
      q: settledQuery,
      smart,
      semantic: smart,
      sortBy: smartRanking ? null : tab.sortBy,
      sortDir: smartRanking ? 'asc' : tab.sortDir,
    };
    // The frozen rows only decide the ranking mode; their contents never reach the request.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tab.smart, tab.playlistId, tab.folderPrefix, tab.filters, tab.shuffleSeed, tab.sortBy, tab.sortDir, tab.resultRows === null, imageGroup, settledQuery, scopeKey]);

  // Smart search: the cancelled marker, the tab-switch marker, the result-arrival marker.
  const [cancelled, setCancelled] = useState<{ tabId: number; query: string } | null>(null);
  const isCancelled = smartRequested && cancelled?.tabId === tab.id && cancelled.query === effectiveQuery;
  const searchQuery = useSoundSearch(params, active && !imageGroup && !isCancelled, !smartRequested);
  const imageGroupQuery = useImageGroup(active && imageGroup ? tab.imageGroupSeedAssetId : null, tab.imageGroupDatabaseIds);
  const firstPage = searchQuery.data?.pages[0];
  const state = smartSearchState({
    requested: smartRequested,
    tabId: tab.id,
    effectiveQuery,
    settledQuery,
    cancelled,
    firstPage,
    failed: searchQuery.isError,
  });

  const viewedTabIdRef = useRef<number | null>(null);
  viewedTabIdRef.current = active ? tab.id : null;
  const flights = useSmartSearchFlights({ tabs: tabs.sourceTabs, setNotices: setSmartSearchNotices, viewedTabIdRef });
  const dropNotice = useCallback((tabId: number) => setSmartSearchNotices((notices) => notices.filter((notice) => notice.tabId !== tabId)), [setSmartSearchNotices]);

  const flightFilters = useMemo(() => smartFlightFilters(params, effectiveQuery), [params, effectiveQuery]);
  const { startFlight, dropFlight } = flights;
  useEffect(() => {
    if (!smartRequested) {
      dropFlight(tab.id);
      return;
    }
    if (!active || state !== 'searching') return;
    startFlight(tab.id, flightFilters);
    dropNotice(tab.id);
  }, [active, state, smartRequested, tab.id, flightFilters, startFlight, dropFlight, dropNotice]);
  const activeFlight = flights.flights.find((flight) => flight.tabId === tab.id);

  const [tabSwitchMarker, setTabSwitchMarker] = useState<number | null>(null);
  const previousTabIdRef = useRef(tab.id);
  useEffect(() => {
    if (previousTabIdRef.current === tab.id) return;
    previousTabIdRef.current = tab.id;
    setTabSwitchMarker(tab.id);
  }, [tab.id]);
  const waitingForData = active && !imageGroup && !isCancelled && searchQuery.data === undefined && !searchQuery.isError;
  useEffect(() => {
    if (tabSwitchMarker !== null && state !== 'searching' && !waitingForData) setTabSwitchMarker(null);
  }, [tabSwitchMarker, state, waitingForData]);

  // The rows: a failed search has none (its toast tells why); frozen rows stand for the query's.
  const queryRows = useMemo(
    () =>
      rowsOfPages(
        imageGroup
          ? ((imageGroupQuery.data as InfiniteData<ImageGroupPage> | undefined)?.pages ?? [])
          : ((searchQuery.data as InfiniteData<SoundSearchPage> | undefined)?.pages ?? []),
      ),
    [searchQuery.data, imageGroupQuery.data, imageGroup],
  );
  const rows = useMemo(
    () => tabResultRows({ tab, queryRows, unusableDatabaseIds, smartRanking: smartRequested }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [tab.resultRows, tab.sortBy, tab.sortDir, queryRows, unusableDatabaseIds, smartRequested],
  );
  const heldBack = { state, tabSwitching: tabSwitchMarker !== null, waitingForData, rowCount: rows.length };
  const loading = tabSwitchLoading(heldBack);
  const displayedRows = resultRowsHeldBack(heldBack) ? noRows : rows;

  // The transport plays the selected sound; selection, actions and find similar reach it through one seam.
  const sendOut = useSoundSendOut({ tabId: tab.id, query: settledQuery, rows: displayedRows, lang });
  const importRunning = useImportRunning();
  const player = useSoundTransportPlayer({ active, rows: displayedRows, selectedSound, importRunning, onAuditioned: sendOut.noteAuditioned });
  const autoPlay = useFollowedAutoPlay();
  const queuePlayerAutoPlay = player.queueAutoPlay;
  const queueAutoPlay = useCallback(
    (row: SoundRow) => {
      if (autoPlay) queuePlayerAutoPlay(row.id);
    },
    [autoPlay, queuePlayerAutoPlay],
  );
  const selectFirstRow = useCallback(
    (row: SoundRow | null) => {
      if (!row) return clearSelection();
      setSelectedSound(row);
      setSelectedKeys(new Set([row.id]));
      setAnchorIndex(0);
    },
    [clearSelection],
  );
  const { similar, endTabSearch, openTabSearch } = useTabFindSimilar({
    tabId: tab.id,
    scopeKey,
    scopedIds,
    selectedSound,
    lang,
    fallbackName: t('findSimilar'),
    learningQuery: sendOut.learningQuery,
    sourceTabsRef,
    activeTabRef,
    setSourceTabs: tabs.setSourceTabs,
    dropFlight,
    selectFirst: selectFirstRow,
  });
  tabEndsRef.current = {
    closed: (tabId) => {
      endTabSearch(tabId);
      dropFlight(tabId);
    },
    restored: endTabSearch,
  };
  // Sends and drags of whole sounds carry the channels, mono and reverse the preview uses.
  const chosenLanes = player.channelPreviewEnabled ? player.lanes.filter((lane) => player.chosenLaneIds.has(lane.id)) : [];
  const transport: SoundTransportSeam = {
    queueAutoPlay,
    // The player starts the waveform selection over by itself when the selected sound changes.
    onSoundChanged: () => {},
    fullSoundVariantEnabled: player.fullSoundVariantEnabled,
    renderOptions: {
      channels: chosenLanes.map((lane) => lane.index),
      channelRoles: chosenLanes.map((lane) => lane.role),
      mono: player.mono,
      reverse: player.reverse,
    },
    waveformSelection: player.soundSelectionTransferRequest,
    sendOut,
    findSimilar: similar,
  };
  const takeRecorder = useTakeRecorder({
    active,
    controller: player.controller,
    volume: player.volume,
    rate: speedToPlaybackRate(player.speed),
    scopedIds,
    openTabSearch,
    fallbackName: t('findSimilar'),
  });
  const selection = useSoundSelection({
    tabId: tab.id,
    displayedRows,
    fetching: imageGroup ? imageGroupQuery.isFetching : searchQuery.isFetching,
    scopeKey,
    selectedSound,
    selectedKeys,
    anchorIndex,
    setSelectedSound,
    setSelectedKeys,
    setAnchorIndex,
    onSoundReached: transport.queueAutoPlay,
    onSoundChanged: transport.onSoundChanged,
  });
  useEffect(() => {
    if (selectedSound?.databaseId != null && unusableDatabaseIds.has(selectedSound.databaseId)) {
      suspendAudioPreview();
      clearSelection();
    }
  }, [selectedSound, unusableDatabaseIds, clearSelection]);

  // Scope changes reset the active tab's frozen results.
  const previousScopeKeyRef = useRef(scopeKey);
  useEffect(() => {
    if (previousScopeKeyRef.current === scopeKey) return;
    previousScopeKeyRef.current = scopeKey;
    updateActiveSoundTab({ findSimilarActive: false, resultRows: null, shuffleSeed: null });
  }, [scopeKey, updateActiveSoundTab]);

  // Paging: the next page when the last rendered row comes within ten rows of the end.
  const resultsScopeKey = JSON.stringify({ activeTab: tabs.activeTab, imageGroupKey: tab.imageGroupKey ?? 'search', search: params });
  // In the render that changes the results, like the selection that follows the rows.
  const [selectionResultsKey, setSelectionResultsKey] = useState(resultsScopeKey);
  if (selectionResultsKey !== resultsScopeKey) {
    setSelectionResultsKey(resultsScopeKey);
    if (!imageGroup && (selectedSound !== null || selectedKeys.size > 0 || anchorIndex !== 0)) clearSelection();
  }
  const refining = firstPage?.refining === true;
  const [renderedRowsStore] = useState(createRenderedRowsStore);
  const onRenderedRows = useCallback((first: number, last: number) => renderedRowsStore.set(resultsScopeKey, first, last), [renderedRowsStore, resultsScopeKey]);
  const paging = {
    active,
    resultsScopeKey,
    frozen: tab.resultRows !== null,
    refining,
    rowCount: displayedRows.length,
    query: imageGroup ? imageGroupQuery : searchQuery,
  };
  const { ghostCount, onMeasure, arrivingRows, onTableScroll } = useGhostRows(tab.id, state);
  const showGhosts = state === 'searching' || loading;

  // Submits: a running find similar of the tab ends with them.
  const databaseRefetchTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(databaseRefetchTimer.current), []);
  const submitSearch = useCallback(() => {
    const current = sourceTabsRef.current[activeTabRef.current];
    if (!current) return;
    endTabSearch(current.id);
    setCancelled(null);
    setTabSwitchMarker(null);
    dropNotice(current.id);
    const patch = searchSubmitPatch(current, t('newSearchTab'));
    const nextQuery = effectiveSoundQuery({ ...current, ...patch });
    dropFlight(current.id);
    if (current.smart && nextQuery !== '') startFlight(current.id, smartFlightFilters(params, nextQuery), true);
    void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.searchAll, refetchType: 'none' });
    window.clearTimeout(databaseRefetchTimer.current);
    databaseRefetchTimer.current = window.setTimeout(() => void queryClient.refetchQueries({ queryKey: soundLibraryKeys.databases }), databaseRefetchDelayMs);
    if (isSameSubmittedQuery(current)) {
      const key = soundLibraryKeys.search(params);
      queryClient.setQueryData<InfiniteData<SoundSearchPage, string | null>>(key, (data) =>
        data ? { pages: data.pages.slice(0, 1), pageParams: data.pageParams.slice(0, 1) } : data,
      );
      void queryClient.refetchQueries({ queryKey: key, exact: true });
    }
    commitSoundTabPatch('Search sounds', patch);
  }, [sourceTabsRef, activeTabRef, endTabSearch, dropNotice, t, dropFlight, startFlight, params, queryClient, commitSoundTabPatch]);

  const cancelSmartSearch = useCallback(() => {
    setCancelled({ tabId: tab.id, query: effectiveQuery });
    dropFlight(tab.id);
    dropNotice(tab.id);
    void queryClient.cancelQueries({ queryKey: soundLibraryKeys.search(params), exact: true });
  }, [tab.id, effectiveQuery, dropFlight, dropNotice, queryClient, params]);

  // Sorting by a header click: asc, desc, none.
  const sortByColumn = useCallback(
    (columnId: string) => {
      const column = soundColumnsById.get(columnId);
      if (!column?.sortable) return;
      const direction = tab.sortBy !== columnId ? 'asc' : tab.sortDir === 'asc' ? 'desc' : null;
      const sortFields = { shuffleSeed: null, sortBy: direction ? columnId : null, sortDir: direction ?? 'asc' } as const;
      if (tab.resultRows !== null) {
        const resultRows = direction ? sortSoundRows(tab.resultRows, columnId, direction) : tab.resultRows;
        commitSoundTabPatch(direction ? `Sort ${column.label}` : 'Use current result order', { ...sortFields, resultRows });
      } else {
        commitSoundTabPatch(direction ? `Sort ${column.label}` : 'Use default sound order', {
          ...sortFields,
          findSimilarActive: false,
          imageGroupKey: null,
          imageGroupSeedAssetId: null,
          resultRows: null,
        });
      }
    },
    [tab.sortBy, tab.sortDir, tab.resultRows, commitSoundTabPatch],
  );

  // Commands of this module, usable while it is shown.
  const { removeLockedTerm, clearLockedTerms } = useSoundTabCommands(tabs, active, t);
  useOpenRequestedPlaylists(playlistRequests, { sourceTabsRef, navigateToSoundTab, navigateSoundTabs });

  const { showInspector, inspectorWidth, startInspectorResize, inspectorTab, changeInspectorTab } = useSoundInspectorPanel(active);
  const detailWanted = active && showInspector && inspectorTab === 'meta' && selectedSound !== null;
  const assetQuery = useSoundAsset(detailWanted ? Number(selectedSound?.id) : null);
  const saveEdits = useSaveSoundMetadata(selectedSound, assetQuery.data);
  const savedInWave = assetQuery.data?.metadataEdits?.save_in_wave === true;

  // The unclassified count of the inspector's UCS tab.
  const unclassifiedParams = useMemo<SoundSearchParams>(
    () => ({ pageSize: 1, databaseIds: scopedIds, filters: { ucsCatid: { operator: 'empty' } }, q: '', smart: false, semantic: false, sortBy: null, sortDir: 'asc' }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [scopeKey],
  );
  const unclassifiedQuery = useSoundSearch(unclassifiedParams, active && showInspector && inspectorTab === 'ucs', false);
  const unclassifiedCount = unclassifiedQuery.data?.pages[0]?.total ?? null;
  const { openUcsCategoryTab, openUcsSubcategoryTab, openUnclassifiedUcsTab, openAiUcsReviewTab, openLowConfidenceUcsReviewTab, openHighConfidenceUcsReviewTab } = tabs;
  const openUcsSubcategory = useCallback((category: string, name: string, catid: string) => openUcsSubcategoryTab({ category, name, catid }), [openUcsSubcategoryTab]);

  const layout = useSoundColumnLayout(displayedRows);
  useSoundColumnCommands(layout, active);

  // Sound commands, the row menu and row drags.
  const soundActions = useSoundActions({
    active,
    lang,
    newTabName: t('newSearchTab'),
    tab,
    displayedRows,
    selectedSound,
    selection,
    transport,
    commitSoundTabPatch,
    updateActiveSoundTab,
    closeColumnMenu: () => layout.setColumnMenu(null),
  });
  const rowDrag = useSoundRowDrag({ displayedRows, selection, transport });
  const [rowMenuAt, setRowMenuAt] = useState<{ x: number; y: number } | null>(null);
  const openRowMenu = useCallback(
    (row: SoundRow, index: number, event: { clientX: number; clientY: number; preventDefault: () => void }) => {
      event.preventDefault();
      selection.onRowContextMenu(row, index);
      setRowMenuAt({ x: event.clientX, y: event.clientY });
    },
    [selection],
  );

  // Artwork: the inspector's Images tab and the image groups it and the waveform's artwork open.
  const gallery = useSoundArtworkPanel({
    active,
    imagesTabShown: showInspector && inspectorTab === 'images',
    params,
    tab,
    imageGroup,
    displayedRows,
    searchSettled: (state === 'inactive' || state === 'ready') && !searchQuery.isFetching && !refining,
    searchBusy: searchQuery.isFetching || refining,
    imageGroupPages: imageGroupQuery,
    resultsScopeKey,
    scopedIds,
    selectedSound,
    sourceTabsRef,
    activeTabRef,
    navigateToSoundTab,
    navigateSoundTabs,
  });
  const filteredColumns = useMemo(() => new Set(Object.keys(tab.filters)), [tab.filters]);

  const countText = soundScopeCountText({
    lang,
    loading,
    state,
    tab,
    imageGroup,
    firstTotal: imageGroup ? imageGroupQuery.data?.pages[0]?.total : firstPage?.total,
    rowCount: rows.length,
    settledQuery,
    databases: listLoaded ? databases : null,
    scopedIds,
  });

  const stageStyle = showInspector ? ({ ['--ds-inspector-width' as string]: `${inspectorWidth}px` } as CSSProperties) : undefined;
  const openTabById = (tabId: number) => {
    const index = tabs.sourceTabs.findIndex((candidate) => candidate.id === tabId);
    dropNotice(tabId);
    if (index >= 0) navigateToSoundTab(index);
  };

  return (
    <div className={showInspector ? 'ds-module-page sound-page' : 'ds-module-page sound-page inspector-hidden'}>
      <div className="ds-center-panel sound-page-body">
      <SoundSearchBar
        tab={tab}
        onDraftChange={(draftQuery) => updateActiveSoundTab({ draftQuery })}
        onSubmit={submitSearch}
        onToggleLock={() => void executeCommand('sounds.search.toggleLock')}
        onToggleSmart={() => void executeCommand('sounds.search.toggleSmart')}
        onRemoveLockedTerm={removeLockedTerm}
        onClearLockedTerms={clearLockedTerms}
        findSimilar={
          <FindSimilarControl
            source={similar.source}
            onSourceChange={similar.setSource}
            onSearch={() => void executeCommand('sounds.similar.searchCurrentSource')}
            disabled={similar.running || (similar.source === 'app' && selectedSound === null)}
            busy={similar.running}
            resultActive={tab.findSimilarActive === true}
          />
        }
      />
      <SoundTabStrip tabs={tabs.sourceTabs} activeIndex={tabs.activeTab} onActivate={navigateToSoundTab} onClose={closeSoundTabAt} onNew={() => void executeCommand('sounds.tab.new')} />
      <div className={showInspector ? 'sound-table-stage inspector-visible' : 'sound-table-stage'} style={stageStyle}>
        <RenderedRowsFollower
          store={renderedRowsStore}
          paging={paging}
          rows={displayedRows}
          prefetch={{ active: active && !importRunning, enabled: layout.visibleSoundColumns.includes('thumbnail') }}
        />
        <SoundResultTable
          tabId={tab.id}
          rows={displayedRows}
          layout={layout}
          selectedKeys={selectedKeys}
          auditionedIds={selection.auditionedIds}
          sortBy={tab.sortBy}
          sortDir={tab.sortDir}
          filteredColumns={filteredColumns}
          onSort={sortByColumn}
          onRowClick={selection.onRowClick}
          onRowContextMenu={openRowMenu}
          onRowPointerDown={rowDrag.onRowPointerDown}
          draggedIds={rowDrag.draggedIds}
          scrollRequest={selection.scrollRequest}
          statusRows={
            <SmartSearchStatusRows
              lang={lang}
              span={layout.activeSoundColumns.length + 1}
              tabs={tabs.sourceTabs}
              activeTabId={tab.id}
              flights={flights.flights}
              notices={tabs.smartSearchNotices.filter((notice) => notice.tabId !== tab.id)}
              state={state}
              loading={loading}
              tabSwitching={tabSwitchMarker !== null}
              effectiveQuery={effectiveQuery}
              activePendingSteps={settledQuery !== effectiveQuery ? undefined : activeFlight?.pendingSteps ?? (firstPage?.refining ? [...(firstPage.workflow_pending ?? [])] : undefined)}
              activeStartedAt={activeFlight?.startedAt ?? null}
              onOpenTab={openTabById}
              onCancel={cancelSmartSearch}
              onRetry={submitSearch}
            />
          }
          ghostRows={showGhosts ? ghostCount : 0}
          tabSwitchGhosts={tabSwitchMarker !== null}
          arrivingRows={arrivingRows}
          onScroll={onTableScroll}
          onRenderedRows={onRenderedRows}
          scrollResetKey={imageGroup ? null : resultsScopeKey}
          onMeasure={onMeasure}
        />
        {showInspector ? (
          <>
            <div className="sound-inspector-handle" title="Resize inspector" onPointerDown={startInspectorResize} />
            <MetadataInspector
              title={selectedSound?.name ?? ''}
              sound={selectedSound}
              tab={inspectorTab}
              onTabChange={changeInspectorTab}
              savedInWave={savedInWave}
              saveDisabled={selectedSound === null || assetQuery.isPending}
              saving={saveEdits.saving}
              onSave={saveEdits.save}
              artworkPreview={
                selectedSound ? (
                  <SoundImage key={selectedSound.id} variant="inspector" alt={selectedSound.name} assetId={selectedSound.id} artworkKey={selectedSound.artworkKey} hasArtwork={selectedSound.hasArtwork} />
                ) : null
              }
              artwork={<ArtworkGallery {...gallery} />}
              ucs={
                <SoundInspectorUcs
                  lang={lang}
                  databaseIds={scopedIds}
                  filters={tabs.soundUcsScopeFilters}
                  unclassifiedCount={unclassifiedCount}
                  onOpenCategory={openUcsCategoryTab}
                  onOpenSubcategory={openUcsSubcategory}
                  onOpenUnclassified={openUnclassifiedUcsTab}
                  onOpenAiReview={openAiUcsReviewTab}
                  onOpenLowConfidenceReview={openLowConfidenceUcsReviewTab}
                  onOpenHighConfidenceReview={openHighConfidenceUcsReviewTab}
                />
              }
            />
          </>
        ) : null}
      </div>
      <SoundColumnMenu layout={layout} onShuffle={() => void executeCommand('sounds.results.shuffle')} />
      <SoundTransportBar transport={player}>
        <TakeRecorderWidget recorder={takeRecorder} />
      </SoundTransportBar>
      <div className="sound-breadcrumbs">
        <SoundPathCrumbs path={selectedSound?.path ?? ''} name={selectedSound?.name ?? ''} onBrowse={soundActions.browseCrumb} />
        <span className="sound-scope-count">{countText}</span>
      </div>
      <SoundWavePanel active={active} transport={player} sound={selectedSound} sendOut={sendOut} />
      {rowMenuAt ? (
        <SoundRowMenuHost
          at={rowMenuAt}
          selectedCount={selection.selectedRows.length}
          playlistId={tab.playlistId}
          actions={soundActions}
          fontSize={layout.soundTableFontSize}
          setFontSize={layout.setSoundTableFontSize}
          onClose={() => setRowMenuAt(null)}
        />
      ) : null}
      <SoundDragOverlay count={rowDrag.draggedIds.size} lang={lang} />
      {flights.flights.map((flight) => (
        <SmartSearchFlightWatcher key={`${flight.tabId}:${flight.key}`} flight={flight} onPendingSteps={flights.onPendingSteps} onSettled={flights.onSettled} />
      ))}
      </div>
    </div>
  );
}
