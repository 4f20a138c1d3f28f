// The plug-in browser: the catalogue as a justified gallery or a list, with search, scopes,
// filters, chips and folders; captures and their progress; the effect chain and imports.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isDesktopHost, useLang } from '../../desktopShell';
import { Toast } from '../../design-shell/Toast';
import { chipIds, chooseFacetValue, clearedChips, dropChip, entryChipId, folderChipId, isChipOn, orderedChipIds, removeChip, toggleChip, ungroupChips } from './filterChips';
import { EffectChainStrip, type ChainEntryView } from './EffectChainStrip';
import { insertIntoChain, moveInChain, removeFromChain, withRecent } from './effectChain';
import { targetRowHeight } from './galleryRows';
import { importTexts } from './importOutcome';
import { buildCategories, facetValueLabel, type FacetKey } from './pluginCategories';
import { pluginCard, type PluginCard } from './pluginCards';
import { groupPlugins, shownBuild } from './pluginChannels';
import { facetSections, filterGroups, folderCounts, buildMatches, type FilterInput, type PluginScope } from './pluginFilters';
import { assignGroup, createFolder, deleteFolder, folderOfGroup, renameFolder, sortedFolders, allFoldersId, folderNameRefusal } from './pluginFolders';
import { PluginBrowserHeader } from './PluginBrowserHeader';
import { pluginCommandConditions, type PluginCommandState } from './pluginCommands';
import { PluginCardMenu } from './PluginCardMenu';
import type { PluginCardActions } from './PluginCardView';
import { PluginChipBar } from './PluginChipBar';
import { PluginFilterPanel } from './PluginFilterPanel';
import { PluginFolderMenu } from './PluginFolderMenu';
import { PluginGallery } from './PluginGallery';
import { PluginIcon } from './PluginIcons';
import { PluginImportDialog } from './PluginImportDialog';
import { PluginPinnedMessages } from './PluginPinnedMessages';
import { PluginPreviewDialog } from './PluginPreviewDialog';
import { setPluginCategories, setPluginDescriptions, setPluginFavorite, startPluginDragImport } from './pluginsApi';
import type { PluginFolder } from './pluginStorage';
import { browserTexts, fill, folderTexts, pick } from './pluginTexts';
import { isLiveCaptureJob, isResumableCaptureJob, type PluginGroup, type PluginRecord } from './pluginTypes';
import { applyShuffle, drawShuffle } from './shuffleOrder';
import { useBrowserToast } from './useBrowserToast';
import { usePluginCaptures } from './usePluginCaptures';
import { usePluginCommands } from './usePluginCommands';
import { useElementSize } from './useElementSize';
import { useRecallBar } from './useRecallBar';
import { usePluginCatalogue } from './usePluginCatalogue';
import { usePluginCollections } from './usePluginCollections';
import { usePluginImports } from './usePluginImports';
import { usePluginPointerDrag, type DragSource } from './usePluginPointerDrag';
import './PluginBrowser.css';

export const pageSize = 120;
const sentinelMarginPx = 300;
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** Scrolls without relying on `scrollTo`, which not every element implementation has. */
function scrollElement(element: HTMLElement | null, to: { top?: number; left?: number }): void {
  if (!element) return;
  if (to.top !== undefined) element.scrollTop = to.top;
  if (to.left !== undefined) element.scrollLeft = to.left;
}

export function PluginBrowser({ active = true }: { active?: boolean }) {
  const { lang } = useLang();
  const { toast, show: showToast } = useBrowserToast();
  const { workspace, updateWorkspace, folderStore, saveFolders, chips, setChips } = usePluginCollections();
  const captureRef = useRef<(showFailure: boolean) => Promise<void>>(async () => undefined);
  const catalogue = usePluginCatalogue(active, () => void captureRef.current(false));
  const { library, loading, notice, setNotice, load } = catalogue;
  const captures = usePluginCaptures(active, catalogue, lang, showToast);
  const { capture, staleIds, captureMissing } = captures;
  captureRef.current = capture.refreshFromList;

  const [scope, setScope] = useState<PluginScope>('all');
  const [search, setSearch] = useState('');
  const [selectedGroupId, setSelectedGroupId] = useState<string | null>(null);
  const [previewId, setPreviewId] = useState<string | null>(null);
  const [shownCount, setShownCount] = useState(pageSize);
  const [shuffle, setShuffle] = useState<Map<string, number> | null>(null);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const [folderMenuOpen, setFolderMenuOpen] = useState(false);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [cardMenu, setCardMenu] = useState<{ groupId: string; x: number; y: number } | null>(null);
  const [nativeDrop, setNativeDrop] = useState<number | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const galleryBox = useRef<HTMLDivElement>(null);
  const sentinel = useRef<HTMLDivElement>(null);
  const chainList = useRef<HTMLOListElement>(null);
  const filterPanel = useRef<HTMLDivElement>(null);
  const scrollerSize = useElementSize(scroller);
  const recallShown = useRecallBar(scroller, filterPanel, filtersOpen);
  const gallerySize = useElementSize(galleryBox);

  // Catalogue model.
  const records = useMemo(() => library?.plugins ?? [], [library]);
  const recordById = useMemo(() => new Map(records.map((record) => [record.id, record])), [records]);
  const groups = useMemo(() => groupPlugins(records), [records]);
  const groupOfBuild = useMemo(() => {
    const map = new Map<string, PluginGroup>();
    for (const group of groups) for (const build of group.variants) map.set(build.id, group);
    return map;
  }, [groups]);
  const hidden = useMemo(() => new Set(workspace.hidden), [workspace.hidden]);
  const recent = useMemo(() => new Set(workspace.recent), [workspace.recent]);
  const folderFilter = chips.folder?.enabled ? chips.folder.id : null;
  const folderOf = useCallback((group: PluginGroup) => folderOfGroup(group, folderStore), [folderStore]);
  const baseInput: FilterInput = useMemo(
    () => ({ scope, hidden, recent, folder: folderFilter, folderOf, search, entries: chips.entries, lang }),
    [scope, hidden, recent, folderFilter, folderOf, search, chips.entries, lang],
  );
  const filtered = useMemo(() => filterGroups(groups, baseInput), [groups, baseInput]);
  const results = useMemo(() => applyShuffle(filtered, shuffle), [filtered, shuffle]);
  const toCard = useCallback((group: PluginGroup) => pluginCard(group, workspace.channels, scope === 'hidden', lang), [workspace.channels, scope, lang]);
  const cards = useMemo(() => results.slice(0, shownCount).map(toCard), [results, shownCount, toCard]);
  const sections = useMemo(() => (filtersOpen ? facetSections(groups, baseInput) : []), [filtersOpen, groups, baseInput]);
  const counts = useMemo(() => folderCounts(groups, { ...baseInput, folder: null }), [groups, baseInput]);
  const folders = useMemo(() => sortedFolders(folderStore.folders, lang), [folderStore.folders, lang]);

  // Paging: back to the first page when the search, scope, filters or folder change.
  const filterKey = JSON.stringify([search, scope, chips.entries.filter((entry) => entry.enabled), folderFilter]);
  useEffect(() => setShownCount(pageSize), [filterKey]);
  useEffect(() => {
    scrollElement(scroller.current, { top: 0 });
  }, [folderFilter]);
  const hasMore = results.length > shownCount;
  useEffect(() => {
    const target = sentinel.current;
    const root = scroller.current;
    if (!target || !root || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && setShownCount((count) => count + pageSize), {
      root,
      rootMargin: `0px 0px ${sentinelMarginPx}px 0px`,
    });
    observer.observe(target);
    return () => observer.disconnect();
  }, [hasMore, shownCount]);

  // Reveal: each change of what is shown alternates the cards' entrance animation.
  const [reveal, setReveal] = useState(0);
  const revealKey = JSON.stringify([scope, folderFilter, chips.entries.filter((entry) => entry.enabled), workspace.view]);
  const revealWhen = useRef(revealKey);
  useEffect(() => {
    if (revealWhen.current === revealKey) return;
    revealWhen.current = revealKey;
    const reduced = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
    if (active && workspace.view === 'grid' && results.length > 0 && !reduced) setReveal((count) => count + 1);
  }, [revealKey, active, workspace.view, results.length]);


  // Changes to builds.
  const groupForCard = (card: PluginCard): PluginGroup | undefined => groupOfBuild.get(card.id);
  const toggleFavorite = async (card: PluginCard) => {
    const group = groupForCard(card);
    if (!group) return;
    const value = !group.variants.some((build) => build.favorite);
    await Promise.all(
      group.variants.map((build) =>
        setPluginFavorite(build.id, value)
          .then((record) => catalogue.replaceRecords([record]))
          .catch((error: unknown) => setNotice(messageOf(error))),
      ),
    );
  };
  const toggleHidden = (card: PluginCard) => {
    const group = groupForCard(card);
    if (!group) return;
    const ids = group.variants.map((build) => build.id);
    updateWorkspace((current) => {
      const anyHidden = ids.some((id) => current.hidden.includes(id));
      return { ...current, hidden: anyHidden ? current.hidden.filter((id) => !ids.includes(id)) : [...new Set([...current.hidden, ...ids])] };
    });
  };

  // Imports and the chain.
  const drag = usePluginPointerDrag({
    listRef: chainList,
    blocked: () => imports.busy || imports.dialog.open,
    onDrop: (source, position) => dropOnChain(source, position),
    onPress: (source, dragState) => {
      if (source.kind !== 'card' || !isDesktopHost() || !library?.bridgeReady) return;
      startPluginDragImport(source.id)
        .then((answer) => {
          if (answer) {
            showToast({ kind: 'info', text: answer.message });
            void load();
          } else {
            const state = dragState();
            if (state.started && !state.cancelled && !state.overChain) showToast({ kind: 'info', text: pick(lang, browserTexts.noImport) });
          }
        })
        .catch((error: unknown) => dragState().started && setNotice(messageOf(error)));
    },
  });
  const abortDrag = drag.abort;
  const imports = usePluginImports({
    lang,
    library,
    chain: workspace.chain,
    reload: load,
    showToast,
    addRecent: (ids) => updateWorkspace((current) => ({ ...current, recent: withRecent(current.recent, ids) })),
    lastDragEndAt: drag.lastDragEndAt,
  });
  const addToChain = (id: string, position?: number) => {
    if (imports.busy) return;
    const change = insertIntoChain(workspace.chain, id, position);
    if ('refused' in change) {
      showToast({ kind: 'warning', text: pick(lang, importTexts.chainFull) });
      return;
    }
    updateWorkspace((current) => ({ ...current, chain: change.chain }));
    if (position === undefined) window.requestAnimationFrame(() => scrollElement(chainList.current, { left: chainList.current?.scrollWidth ?? 0 }));
  };
  const dropOnChain = (source: DragSource, position: number) => {
    if (source.kind === 'card') addToChain(source.id, position);
    else updateWorkspace((current) => ({ ...current, chain: moveInChain(current.chain, source.index, position, source.id) }));
  };
  const chainEntries: ChainEntryView[] = workspace.chain.map((id) => {
    const group = groupOfBuild.get(id);
    return { id, card: group ? pluginCard(group, { [group.id]: id }, false, lang) : null, fallbackName: recordById.get(id)?.name ?? null };
  });

  // Folders.
  const writeFolders = (next: typeof folderStore): boolean => {
    if (saveFolders(next)) return true;
    setNotice(pick(lang, folderTexts.saveFailed));
    return false;
  };
  const chooseFolder = (id: string) => {
    setChips((current) => (id === allFoldersId ? { ...current, folder: null } : { ...current, folder: { id, enabled: true } }));
    setFolderMenuOpen(false);
  };
  const newFolder = async (group?: PluginGroup) => {
    const next = await createFolder(folderStore, lang, crypto.randomUUID(), group);
    if (!writeFolders(next)) return;
    setFolderMenuOpen(true);
    setRenamingId(next.folders.at(-1)?.id ?? null);
  };
  const renameTo = (id: string, name: string) => {
    setRenamingId(null);
    const outcome = renameFolder(folderStore, id, name);
    if ('refused' in outcome) setNotice(pick(lang, folderNameRefusal));
    else if (outcome.store !== folderStore) writeFolders(outcome.store);
  };
  const removeFolder = (folder: PluginFolder) => {
    if (!window.confirm(fill(pick(lang, folderTexts.confirmDelete), { name: folder.name }))) return;
    if (!writeFolders(deleteFolder(folderStore, folder.id))) return;
    if (chips.folder?.id === folder.id) setChips((current) => ({ ...current, folder: null }));
  };

  // The preview follows its build while open and keeps its last data.
  const lastPreview = useRef<PluginCard | null>(null);
  const previewCard = useMemo(() => {
    if (!previewId) return null;
    const group = groupOfBuild.get(previewId);
    return group ? pluginCard(group, { [group.id]: previewId }, scope === 'hidden', lang) : lastPreview.current;
  }, [previewId, groupOfBuild, scope, lang]);
  lastPreview.current = previewCard;

  const randomLoad = () => {
    if (results.length === 0 || loading || imports.busy || imports.dialog.open || imports.preparing) return;
    const group = results[Math.floor(Math.random() * results.length)] as PluginGroup;
    const shown = shownBuild(group, workspace.channels);
    const build = buildMatches(shown, baseInput) ? shown : (group.variants.find((each) => buildMatches(each, baseInput)) ?? shown);
    void imports.importOne(build.id);
  };

  const selectedCard = cards.find((card) => card.groupId === selectedGroupId) ?? null;
  const canClear = chipIds(chips).length > 0 || search !== '';
  const actions: PluginCardActions = {
    select: (card) => setSelectedGroupId(card.groupId),
    importCard: (card) => void imports.importOne(card.id),
    preview: (card) => setPreviewId(card.id),
    toggleHidden,
    toggleFavorite: (card) => void toggleFavorite(card),
    addToChain: (card) => addToChain(card.id),
    chooseChannel: (card, id) => updateWorkspace((current) => ({ ...current, channels: { ...current.channels, [card.groupId]: id } })),
    openMenu: (card, x, y) => setCardMenu({ groupId: card.groupId, x, y }),
    pointerDown: (event, card) => {
      const target = event.target as HTMLElement;
      const button = target.closest('button');
      if (button && !button.classList.contains('plugin-card-shot')) return;
      drag.begin(event, { kind: 'card', id: card.id, name: card.name });
    },
  };

  useEffect(() => {
    if (active) return;
    setFolderMenuOpen(false);
    setRenamingId(null);
    setCardMenu(null);
    abortDrag();
  }, [active, abortDrag]);

  // Commands.
  const commandState: PluginCommandState = {
    resultCount: results.length,
    loading,
    captureStarting: capture.starting,
    jobFollowed: capture.job !== null,
    jobLive: isLiveCaptureJob(capture.job),
    jobResumable: isResumableCaptureJob(capture.job),
    staleCount: staleIds.length,
    importBusy: imports.busy,
    importPreparing: imports.preparing,
    dialogOpen: imports.dialog.open,
    chainLength: workspace.chain.length,
    pendingImport: imports.pending !== null,
    canClearFilters: canClear,
    selectedShown: selectedCard !== null,
  };
  const commandConditions = pluginCommandConditions(commandState);
  usePluginCommands(
    active,
    commandState,
    {
      'plugins.shuffle': () => setShuffle(drawShuffle(filtered.map((group) => group.id))),
      'plugins.scope.all': () => setScope('all'),
      'plugins.scope.favorites': () => setScope('favorites'),
      'plugins.scope.recent': () => setScope('recent'),
      'plugins.scope.hidden': () => setScope('hidden'),
      'plugins.filters.toggle': () => toggleFilters(),
      'plugins.filters.clear': () => clearFilters(),
      'plugins.view.toggle': () => updateWorkspace((current) => ({ ...current, view: current.view === 'grid' ? 'list' : 'grid' })),
      'plugins.scan': () => void load(true),
      'plugins.capture.missing': () => void captureMissing(),
      'plugins.capture.stale': () => void captures.captureStale(),
      'plugins.capture.stop': () => void capture.stop(),
      'plugins.capture.resume': () => void capture.resume(),
      'plugins.import.random': () => randomLoad(),
      'plugins.chain.clear': () => updateWorkspace((current) => ({ ...current, chain: [] })),
      'plugins.chain.import': () => void imports.openChainImport(),
      'plugins.selected.favorite': () => selectedCard && void toggleFavorite(selectedCard),
      'plugins.selected.hide': () => selectedCard && toggleHidden(selectedCard),
      'plugins.selected.addToChain': () => selectedCard && addToChain(selectedCard.id),
      'plugins.selected.import': () => selectedCard && void imports.importOne(selectedCard.id),
    },
  );

  const toggleFilters = () => {
    if (filtersOpen && !recallShown) setFiltersOpen(false);
    else {
      setFiltersOpen(true);
      scrollElement(scroller.current, { top: 0 });
    }
  };
  const backToFilters = () => {
    setFiltersOpen(true);
    const element = scroller.current;
    const reduced = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
    if (element && typeof element.scrollTo === 'function') element.scrollTo({ top: 0, behavior: reduced ? 'auto' : 'smooth' });
    else scrollElement(element, { top: 0 });
  };
  const clearFilters = () => {
    setChips((current) => clearedChips(current));
    setSearch('');
  };

  const chipViews = orderedChipIds(chips).map((id) => {
    if (id === folderChipId) {
      const folderId = chips.folder?.id;
      const name = folderId === 'unfiled' ? pick(lang, folderTexts.unfiled) : (folderStore.folders.find((folder) => folder.id === folderId)?.name ?? '');
      return { id, name, on: isChipOn(chips, id) };
    }
    const entry = chips.entries.find((each) => entryChipId(each.key, each.value) === id);
    return { id, name: entry ? facetValueLabel(entry.key, entry.value, lang) : id, on: isChipOn(chips, id) };
  });
  const groupedIds = new Set(chips.groups.flat());
  const randomDisabled = results.length === 0 || loading || imports.busy || imports.dialog.open || imports.preparing;
  const importDialogEntries = (imports.dialog.result?.items.map((item) => ({ id: item.pluginId, name: recordById.get(item.pluginId)?.name ?? item.name ?? item.pluginId, status: item.status, error: item.error ?? null })) ??
    (imports.pending?.ids ?? workspace.chain).map((id) => ({ id, name: recordById.get(id)?.name ?? id }))) as Array<{ id: string; name: string; status?: string; error?: string | null }>;
  const cardMenuGroup = cardMenu ? groups.find((group) => group.id === cardMenu.groupId) : undefined;

  const emptyState = (() => {
    if (results.length > 0 || (loading && !library)) return null;
    if (loading) return <h3>{pick(lang, browserTexts.loading)}</h3>;
    if (scope === 'hidden' && !groups.some((group) => group.variants.some((build) => hidden.has(build.id))))
      return (
        <>
          <h3>{pick(lang, browserTexts.noHidden)}</h3>
          <p>{pick(lang, browserTexts.noHiddenHint)}</p>
        </>
      );
    if (records.length > 0)
      return (
        <>
          <h3>{pick(lang, browserTexts.noMatch)}</h3>
          <p>{pick(lang, browserTexts.noMatchHint)}</p>
        </>
      );
    return (
      <>
        <h3>{pick(lang, browserTexts.emptyTitle)}</h3>
        <p>{pick(lang, browserTexts.emptyHint)}</p>
        <button type="button" disabled={loading} onClick={() => void load(true)}>
          {pick(lang, browserTexts.scan)}
        </button>
      </>
    );
  })();

  return (
    <div className="ds-module-page plugin-browser" role="region" aria-label={pick(lang, browserTexts.panel)} data-active={active ? 'true' : 'false'}>
      <PluginBrowserHeader
        search={search}
        onSearch={setSearch}
        scope={scope}
        onScope={setScope}
        folderControl={
          <PluginFolderMenu
            folders={folders}
            counts={counts.counts}
            allCount={counts.all}
            selected={chips.folder?.id ?? null}
            open={folderMenuOpen}
            renamingId={renamingId}
            setOpen={setFolderMenuOpen}
            setRenamingId={setRenamingId}
            onChoose={chooseFolder}
            onCreate={() => void newFolder()}
            onRename={renameTo}
            onDelete={removeFolder}
          />
        }
        captureDisabled={!commandConditions['plugins.capture.missing']}
        onCaptureMissing={() => void captureMissing()}
        staleCount={staleIds.length}
        staleDisabled={!commandConditions['plugins.capture.stale']}
        onCaptureStale={() => void captures.captureStale()}
        filtersOpen={filtersOpen}
        onToggleFilters={toggleFilters}
        view={workspace.view}
        onView={(view) => updateWorkspace((current) => ({ ...current, view }))}
      />
      {notice ? (
        <p className="plugin-notice" role="alert">
          <span>{notice}</span>
          <button type="button" aria-label={pick(lang, browserTexts.dismissNotice)} onClick={() => setNotice(null)}>
            ×
          </button>
        </p>
      ) : null}
      <PluginPinnedMessages
        scanning={catalogue.scanning}
        results={results}
        newIds={catalogue.newIds}
        onDismissNew={catalogue.dismissNew}
        captureDisabled={!commandConditions['plugins.capture.missing']}
        onCaptureMissing={() => void captureMissing()}
        capture={capture}
      />
      {recallShown ? (
        <button type="button" className="plugin-recall" aria-label={pick(lang, browserTexts.backToTopLabel)} onClick={backToFilters}>
          <strong>{pick(lang, browserTexts.filters)}</strong>
          <span>{chipViews.filter((chip) => chip.on).map((chip) => chip.name).join(' · ') || pick(lang, browserTexts.allPlugins)}</span>
          <span>{`${pick(lang, browserTexts.backToTop)} ↑`}</span>
        </button>
      ) : null}
      <div className="plugin-scroll" ref={scroller}>
        {filtersOpen ? <PluginFilterPanel ref={filterPanel} sections={sections} groupedChipIds={groupedIds} onChoose={(key: FacetKey, value) => setChips((current) => chooseFacetValue(current, key, value))} /> : null}
        <div className="plugin-summary">
          <span>{fill(pick(lang, browserTexts.count), { count: results.length })}</span>
          <button type="button" aria-label={pick(lang, browserTexts.randomLabel)} title={pick(lang, browserTexts.randomTitle)} disabled={randomDisabled} onClick={randomLoad}>
            <PluginIcon name="die" />
          </button>
          <PluginChipBar
            chips={chipViews}
            groups={chips.groups}
            onToggle={(id) => setChips((current) => toggleChip(current, id))}
            onRemove={(id) => setChips((current) => removeChip(current, id))}
            onUngroup={(id) => setChips((current) => ungroupChips(current, id))}
            onDrop={(dragged, target, mode, side) => setChips((current) => dropChip(current, dragged, target, mode, side))}
          />
          {canClear ? (
            <button type="button" onClick={clearFilters}>
              {pick(lang, browserTexts.clearFilters)}
            </button>
          ) : null}
        </div>
        <div ref={galleryBox}>
          <div className="plugin-reveal" data-reveal={reveal % 2 === 0 ? 'even' : 'odd'}>
            <PluginGallery cards={cards} view={workspace.view} width={gallerySize.width} targetHeight={targetRowHeight(gallerySize.width, scrollerSize.height)} selectedGroupId={selectedGroupId} actions={actions} scroller={scroller} />
          </div>
        </div>
        {hasMore ? <div ref={sentinel} className="plugin-sentinel" /> : null}
        {emptyState ? <div className="plugin-empty">{emptyState}</div> : null}
      </div>
      <EffectChainStrip
        ref={chainList}
        entries={chainEntries}
        dropPosition={drag.dropPosition ?? nativeDrop}
        importBusy={imports.busy}
        choosersDisabled={imports.busy || imports.dialog.open || imports.pending !== null}
        canImport={workspace.chain.length > 0 || imports.pending !== null}
        onRemove={(index) => updateWorkspace((current) => ({ ...current, chain: removeFromChain(current.chain, index) }))}
        onClear={() => updateWorkspace((current) => ({ ...current, chain: [] }))}
        onImport={() => void imports.openChainImport()}
        onChooseChannel={(index, id) => updateWorkspace((current) => ({ ...current, chain: current.chain.map((each, at) => (at === index ? id : each)) }))}
        onEntryPointerDown={(event, index) => {
          const id = workspace.chain[index];
          if (id === undefined || !recordById.has(id) || (event.target as HTMLElement).closest('button')) return;
          drag.begin(event, { kind: 'chain', index, id, name: chainEntries[index]?.card?.name ?? id });
        }}
        onNativeDrop={(kind, value, position) => {
          if (kind === 'plugin') {
            if (value) addToChain(value, position);
          } else {
            const from = Number.parseInt(value, 10);
            const id = workspace.chain[from];
            if (id !== undefined) updateWorkspace((current) => ({ ...current, chain: moveInChain(current.chain, from, position, id) }));
          }
        }}
        onNativeHover={setNativeDrop}
      />
      {drag.label ? (
        <div className="plugin-drag-label" style={{ left: drag.label.x, top: drag.label.y }}>
          {drag.label.name}
        </div>
      ) : null}
      {cardMenu && cardMenuGroup ? (
        <PluginCardMenu
          name={cardMenuGroup.name}
          x={cardMenu.x}
          y={cardMenu.y}
          folders={folders}
          currentFolder={folderOf(cardMenuGroup)}
          onMove={(folderId) => {
            writeFolders(assignGroup(folderStore, cardMenuGroup, folderId));
            setCardMenu(null);
          }}
          onCreateAndMove={() => {
            setCardMenu(null);
            void newFolder(cardMenuGroup);
          }}
          onClose={() => setCardMenu(null)}
        />
      ) : null}
      <input
        ref={fileInput}
        type="file"
        hidden
        accept="image/png,image/jpeg,image/webp"
        data-testid="plugin-picture-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          if (file) void captures.uploadPicture(file).finally(() => (event.target.value = ''));
        }}
      />
      {toast ? (
        <div className="plugin-toast">
          <Toast kind={toast.kind}>{toast.text}</Toast>
        </div>
      ) : null}
      {previewCard ? (
        <PluginPreviewDialog
          plugin={previewCard}
          onClose={() => setPreviewId(null)}
          onInsert={() => addToChain(previewCard.id)}
          onUpload={() => {
            captures.uploadFor(previewCard.id);
            fileInput.current?.click();
          }}
          onCapture={() => void captures.recapture(previewCard.id)}
          onDescription={async (text) => {
            const ids = groupOfBuild.get(previewCard.id)?.variants.map((build) => build.id) ?? [previewCard.id];
            const answered = await setPluginDescriptions(ids, text);
            catalogue.replaceRecords(answered);
            return answered.find((record) => record.id === previewCard.id)?.description ?? '';
          }}
          onCategories={async (categories) => {
            const ids = groupOfBuild.get(previewCard.id)?.variants.map((build) => build.id) ?? [previewCard.id];
            const answered = await setPluginCategories(ids, categories);
            catalogue.replaceRecords(answered);
            const shown = answered.find((record) => record.id === previewCard.id) as PluginRecord | undefined;
            return shown ? buildCategories(shown) : [];
          }}
        />
      ) : null}
      {imports.dialog.open ? (
        <PluginImportDialog
          target={imports.dialog.target}
          error={imports.dialog.error}
          result={imports.dialog.result}
          entries={importDialogEntries}
          busy={imports.busy}
          hasPending={imports.pending !== null}
          onClose={imports.closeDialog}
          onConfirm={imports.confirmDialog}
          onConfirmTargetAgain={() => void imports.openChainImport()}
        />
      ) : null}
    </div>
  );
}
