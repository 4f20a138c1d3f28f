// The plug-in browser: the catalogue as a justified gallery or a list, with search, scopes,
// filters, chips and folders; captures and their progress; the effect chain and imports. The
// component lays the parts out and wires them; each concern lives in its own hook.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useLang } from '../../desktopShell';
import { Toast } from '../../design-shell/Toast';
import { chipIds, chooseFacetValue, clearedChips, dropChip, entryChipId, folderChipId, isChipOn, orderedChipIds, removeChip, toggleChip, ungroupChips } from './filterChips';
import { EffectChainStrip } from './EffectChainStrip';
import { targetRowHeight } from './galleryRows';
import { facetValueLabel, type FacetKey } from './pluginCategories';
import type { PluginCard } from './pluginCards';
import { shownBuild } from './pluginChannels';
import { buildMatches, type PluginScope } from './pluginFilters';
import { PluginBrowserHeader } from './PluginBrowserHeader';
import { pluginCommandConditions, type PluginCommandState } from './pluginCommands';
import { PluginCardMenu } from './PluginCardMenu';
import type { PluginCardActions } from './PluginCardView';
import { PluginChipBar } from './PluginChipBar';
import { PluginEmptyState, emptyReason } from './PluginEmptyState';
import { PluginFilterPanel } from './PluginFilterPanel';
import { PluginFolderMenu } from './PluginFolderMenu';
import { PluginGallery } from './PluginGallery';
import { PluginIcon } from './PluginIcons';
import { PluginImportDialog } from './PluginImportDialog';
import { PluginPinnedMessages } from './PluginPinnedMessages';
import { PluginPreviewDialog } from './PluginPreviewDialog';
import { browserTexts, fill, folderTexts, pick } from './pluginTexts';
import { isLiveCaptureJob, isResumableCaptureJob, type PluginGroup } from './pluginTypes';
import { drawShuffle } from './shuffleOrder';
import { useBrowserToast } from './useBrowserToast';
import { useElementSize } from './useElementSize';
import { usePluginCaptures } from './usePluginCaptures';
import { usePluginCatalogue } from './usePluginCatalogue';
import { usePluginChain } from './usePluginChain';
import { usePluginCollections } from './usePluginCollections';
import { usePluginCommands } from './usePluginCommands';
import { usePluginFolderActions } from './usePluginFolderActions';
import { usePluginGroupEdits } from './usePluginGroupEdits';
import { prefersReducedMotion, scrollElement, usePluginPaging } from './usePluginPaging';
import { usePluginResults } from './usePluginResults';
import { useRecallBar } from './useRecallBar';
import './PluginBrowser.css';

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
  const [shuffle, setShuffle] = useState<Map<string, number> | null>(null);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const galleryBox = useRef<HTMLDivElement>(null);
  const sentinel = useRef<HTMLDivElement>(null);
  const filterPanel = useRef<HTMLDivElement>(null);
  const scrollerSize = useElementSize(scroller);
  const recallShown = useRecallBar(scroller, filterPanel, filtersOpen);
  const gallerySize = useElementSize(galleryBox);

  const model = usePluginResults({ library, workspace, folderStore, chips, scope, search, lang, shuffle, filtersOpen });
  const { records, recordById, groups, groupOfBuild, hidden, folderFilter, results } = model;
  const enabledEntries = chips.entries.filter((entry) => entry.enabled);
  const { cards, hasMore, reveal } = usePluginPaging({
    active,
    results,
    toCard: model.toCard,
    filterKey: JSON.stringify([search, scope, enabledEntries, folderFilter]),
    folderFilter,
    revealKey: JSON.stringify([scope, folderFilter, enabledEntries, workspace.view]),
    view: workspace.view,
    scroller,
    sentinel,
  });
  const edits = usePluginGroupEdits({ groupOfBuild, replaceRecords: catalogue.replaceRecords, updateWorkspace, setNotice });
  const chain = usePluginChain({ lang, library, workspace, updateWorkspace, recordById, cardOfBuild: model.cardOfBuild, load, showToast, setNotice });
  const { imports } = chain;
  const folderActions = usePluginFolderActions({ active, lang, folderStore, saveFolders, chips, setChips, setNotice });

  // The preview follows its build while open and keeps its last data.
  const lastPreview = useRef<PluginCard | null>(null);
  const { cardOfBuild } = model;
  const previewCard = useMemo(() => (previewId ? (cardOfBuild(previewId, scope === 'hidden') ?? lastPreview.current) : null), [previewId, cardOfBuild, scope]);
  lastPreview.current = previewCard;

  const randomDisabled = results.length === 0 || loading || imports.busy || imports.dialog.open || imports.preparing;
  const randomLoad = () => {
    if (randomDisabled) return;
    const group = results[Math.floor(Math.random() * results.length)] as PluginGroup;
    const shown = shownBuild(group, workspace.channels);
    const build = buildMatches(shown, model.filterInput) ? shown : (group.variants.find((each) => buildMatches(each, model.filterInput)) ?? shown);
    void imports.importOne(build.id);
  };

  const selectedCard = cards.find((card) => card.groupId === selectedGroupId) ?? null;
  const canClear = chipIds(chips).length > 0 || search !== '';
  const actions: PluginCardActions = {
    select: (card) => setSelectedGroupId(card.groupId),
    importCard: (card) => void imports.importOne(card.id),
    preview: (card) => setPreviewId(card.id),
    toggleHidden: edits.toggleHidden,
    toggleFavorite: (card) => void edits.toggleFavorite(card),
    addToChain: (card) => chain.add(card.id),
    chooseChannel: (card, id) => updateWorkspace((current) => ({ ...current, channels: { ...current.channels, [card.groupId]: id } })),
    openMenu: (card, x, y, element) => folderActions.openCardMenu({ groupId: card.groupId, x, y, card: element }),
    pointerDown: chain.beginCardDrag,
  };

  const abortDrag = chain.abortDrag;
  useEffect(() => {
    if (!active) abortDrag();
  }, [active, abortDrag]);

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
    if (element && typeof element.scrollTo === 'function') element.scrollTo({ top: 0, behavior: prefersReducedMotion() ? 'auto' : 'smooth' });
    else scrollElement(element, { top: 0 });
  };
  const clearFilters = () => {
    setChips((current) => clearedChips(current));
    setSearch('');
  };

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
  usePluginCommands(active, commandState, {
    'plugins.shuffle': () => setShuffle(drawShuffle(model.filtered.map((group) => group.id))),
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
    'plugins.chain.clear': () => chain.clear(),
    'plugins.chain.import': () => void imports.openChainImport(),
    'plugins.selected.favorite': () => selectedCard && void edits.toggleFavorite(selectedCard),
    'plugins.selected.hide': () => selectedCard && edits.toggleHidden(selectedCard),
    'plugins.selected.addToChain': () => selectedCard && chain.add(selectedCard.id),
    'plugins.selected.import': () => selectedCard && void imports.importOne(selectedCard.id),
  });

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
  const cardMenu = folderActions.cardMenu;
  const cardMenuGroup = cardMenu ? groups.find((group) => group.id === cardMenu.groupId) : undefined;
  const empty = emptyReason({
    resultCount: results.length,
    loading,
    loaded: library !== null,
    hiddenScopeEmpty: scope === 'hidden' && !groups.some((group) => group.variants.some((build) => hidden.has(build.id))),
    catalogueEmpty: records.length === 0,
  });

  return (
    <div className="ds-module-page plugin-browser" role="region" aria-label={pick(lang, browserTexts.panel)} data-active={active ? 'true' : 'false'}>
      <PluginBrowserHeader
        search={search}
        onSearch={setSearch}
        scope={scope}
        onScope={setScope}
        folderControl={
          <PluginFolderMenu
            folders={model.folders}
            counts={model.counts.counts}
            allCount={model.counts.all}
            selected={chips.folder?.id ?? null}
            open={folderActions.menuOpen}
            renamingId={folderActions.renamingId}
            setOpen={folderActions.setMenuOpen}
            setRenamingId={folderActions.setRenamingId}
            onChoose={folderActions.choose}
            onCreate={() => void folderActions.create()}
            onRename={folderActions.rename}
            onDelete={folderActions.remove}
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
        scanningForMissing={captures.scanningForMissing}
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
        {filtersOpen ? <PluginFilterPanel ref={filterPanel} sections={model.sections} groupedChipIds={groupedIds} onChoose={(key: FacetKey, value) => setChips((current) => chooseFacetValue(current, key, value))} /> : null}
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
        {empty ? <PluginEmptyState reason={empty} loading={loading} onScan={() => void load(true)} /> : null}
      </div>
      <EffectChainStrip
        ref={chain.chainList}
        entries={chain.entries}
        dropPosition={chain.dropPosition}
        importBusy={imports.busy}
        choosersDisabled={imports.busy || imports.dialog.open || imports.pending !== null}
        canImport={workspace.chain.length > 0 || imports.pending !== null}
        onRemove={chain.remove}
        onClear={chain.clear}
        onImport={() => void imports.openChainImport()}
        onChooseChannel={chain.chooseChannel}
        onEntryPointerDown={chain.beginEntryDrag}
        onNativeDrop={chain.nativeDropOnChain}
        onNativeHover={chain.setNativeDrop}
      />
      {chain.dragLabel ? (
        <div className="plugin-drag-label" style={{ left: chain.dragLabel.x, top: chain.dragLabel.y }}>
          {chain.dragLabel.name}
        </div>
      ) : null}
      {cardMenu && cardMenuGroup ? (
        <PluginCardMenu
          name={cardMenuGroup.name}
          x={cardMenu.x}
          y={cardMenu.y}
          folders={model.folders}
          currentFolder={model.folderOf(cardMenuGroup)}
          onMove={(folderId) => folderActions.moveGroup(cardMenuGroup, folderId)}
          onCreateAndMove={() => folderActions.createAndMove(cardMenuGroup)}
          onClose={folderActions.closeCardMenu}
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
          onInsert={() => chain.add(previewCard.id)}
          onUpload={() => {
            captures.uploadFor(previewCard.id);
            fileInput.current?.click();
          }}
          onCapture={() => void captures.recapture(previewCard.id)}
          onDescription={(text) => edits.saveDescription(previewCard.id, text)}
          onCategories={(categories) => edits.saveCategories(previewCard.id, categories)}
        />
      ) : null}
      {imports.dialog.open ? (
        <PluginImportDialog
          target={imports.dialog.target}
          error={imports.dialog.error}
          result={imports.dialog.result}
          entries={chain.dialogEntries}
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
