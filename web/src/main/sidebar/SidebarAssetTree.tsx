// The sidebar's asset tree: the create buttons, then the Databases, Pinned and Library sections
// with their rows, menus, in-place renaming and drops.
import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { startAssetPointerDrag } from '../../design-shell/transfer/assetPointerDrag';
import { Icon, useCommandHandler } from '../../design-shell';
import type { AssetDragPayload } from '../../design-shell/sound/dragPayloads';
import { useLang } from '../../desktopShell';
import { recordTrayRecent } from '../../trayMenuData';
import { useSoundDatabases } from '../soundLibrary/soundLibraryQueries';
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import type { ModuleId } from '../workbenchModules';
import { isFolderNode, type SidebarEntry, type SidebarFolderNode, type SidebarNode } from './assetsTypes';
import { useAddToPlaylist, useAssetsSummary, useSaveSidebarOrder } from './assetsQueries';
import { DatabaseRow } from './DatabaseRow';
import { EntryRow } from './EntryRow';
import { FolderBlock } from './FolderBlock';
import { buildSidebarSections, entryLabel } from './sidebarTreeModel';
import { ChevronGlyph } from './TreeGlyphs';
import { DatabaseMenu, EntryMenu } from './TreeMenus';
import type { RenameTarget, TreeRowActions } from './treeRowActions';
import { useDatabaseOperations } from './useDatabaseOperations';
import { useDatabaseScopeActions } from './useDatabaseScopeActions';
import { openSidebarEntry, useEntryOperations } from './useEntryOperations';
import { useSidebarDrop } from './useSidebarDrop';
import { useSidebarTreeState, withFoldersOpen, type SidebarSectionName } from './useSidebarTreeState';
import { useFolderReveal, useGeneratingChats } from './useTreeEvents';
import { useTreeOverflow } from './useTreeOverflow';

export interface SidebarAssetTreeProps {
  /** Opens the new-database dialog; absent while it is not part of the page. */
  onCreateDatabase?: () => void;
  /** Opens the classification panel for a database; absent while it is not part of the page. */
  onClassifyDatabase?: (database: SoundDatabase) => void;
  onSelectModule: (id: ModuleId) => void;
}

type OpenMenu =
  | { type: 'entry'; entry: SidebarEntry; x: number; y: number; title: string | null }
  | { type: 'database'; database: SoundDatabase; x: number; y: number }
  | null;

const quiet = { surfaceErrors: false } as const;
const nestedControls = 'button, input, textarea, select, a';

function TreeSection({ name, title, open, onToggle, children }: { name: SidebarSectionName; title: string; open: boolean; onToggle: () => void; children: ReactNode }) {
  return (
    <section className="ds-tree-section" data-section={name}>
      <button type="button" className="ds-tree-section-header" aria-expanded={open} onClick={onToggle}>
        <ChevronGlyph open={open} />
        <span>{title}</span>
      </button>
      {open && children}
    </section>
  );
}

function renderNode(node: SidebarNode, actions: TreeRowActions) {
  return isFolderNode(node) ? <FolderBlock key={node.id} folder={node} actions={actions} /> : <EntryRow key={node.id} entry={node} actions={actions} />;
}

export function SidebarAssetTree({ onCreateDatabase, onClassifyDatabase, onSelectModule }: SidebarAssetTreeProps) {
  const { t, lang } = useLang();
  const summary = useAssetsSummary().data;
  const soundDatabases = useSoundDatabases();
  const databases = soundDatabases.databases ?? [];
  const { databasesQuery } = soundDatabases;
  const { tree, changeTree, adjustTree, toggleSection } = useSidebarTreeState();
  const operations = useEntryOperations(summary);
  const addToPlaylist = useAddToPlaylist(quiet);
  const saveOrder = useSaveSidebarOrder(quiet);
  const [menu, setMenu] = useState<OpenMenu>(null);
  const [renaming, setRenaming] = useState<RenameTarget | null>(null);
  const [renameText, setRenameText] = useState('');
  const scrollRef = useRef<HTMLDivElement>(null);
  const overflowing = useTreeOverflow(scrollRef);

  const databaseIds = useMemo(() => (databasesQuery.data ? databases.map((database) => database.id) : null), [databases, databasesQuery.data]);
  const scope = useDatabaseScopeActions(databaseIds, onSelectModule);
  const databaseOperations = useDatabaseOperations(scope.dropFromScope);
  const sections = useMemo(() => (summary ? buildSidebarSections(summary, tree.folderOpen) : { pinned: [], library: [] }), [summary, tree.folderOpen]);

  const openFolder = useCallback((folderId: number) => adjustTree((state) => withFoldersOpen(state, [folderId])), [adjustTree]);
  const summaryRef = useRef(summary);
  summaryRef.current = summary;

  const onDragStart = useCallback(
    (payload: AssetDragPayload) => {
      const playlistFolders =
        payload.kind === 'sound-assets' ? (summaryRef.current?.playlists ?? []).flatMap((playlist) => (playlist.folder_id === null ? [] : [playlist.folder_id])) : [];
      adjustTree((state) => withFoldersOpen(state.libraryOpen ? state : { ...state, libraryOpen: true }, playlistFolders));
    },
    [adjustTree],
  );

  const drop = useSidebarDrop(summary, lang, {
    addToPlaylist: (playlistId, assetId) => addToPlaylist.mutateAsync({ playlistId, assetId }),
    moveIntoFolder: operations.moveIntoFolder,
    saveOrder: (parentId, items) => saveOrder.mutateAsync({ parentId, items }),
    openFolder,
    onDragStart,
  });

  const closeMenus = useCallback(() => setMenu(null), []);
  useEffect(() => {
    window.addEventListener('resize', closeMenus);
    return () => window.removeEventListener('resize', closeMenus);
  }, [closeMenus]);

  const generatingChats = useGeneratingChats();
  useFolderReveal(summary?.folders, adjustTree);

  const startRename = useCallback((target: RenameTarget, text: string) => {
    setMenu(null);
    setRenaming(target);
    setRenameText(text);
  }, []);

  const create = useCallback(
    async (kind: 'folder' | 'playlist') => {
      const entry = await operations.createEntry(kind, t(kind === 'folder' ? 'newFolder' : 'newPlaylist'));
      if (!entry) return;
      adjustTree((state) => {
        const opened = state.libraryOpen ? state : { ...state, libraryOpen: true };
        return kind === 'folder' ? withFoldersOpen(opened, [entry.assetId]) : opened;
      });
      startRename({ type: 'entry', entry }, entry.label);
    },
    [adjustTree, operations, startRename, t],
  );
  useCommandHandler('app.sidebar.newFolder', { run: () => void create('folder') });
  useCommandHandler('app.sidebar.newPlaylist', { run: () => void create('playlist') });

  const commitRename = useCallback(() => {
    const target = renaming;
    setRenaming(null);
    if (!target) return;
    if (target.type === 'entry') {
      void operations.renameEntry(target.entry, renameText);
      return;
    }
    databaseOperations.renameSoundDatabase(target.id, target.label, renameText);
  }, [databaseOperations, operations, renameText, renaming]);

  const toggleFolder = useCallback(
    (folder: SidebarFolderNode) => {
      recordTrayRecent('folder', folder.assetId);
      const key = String(folder.assetId);
      changeTree(`${folder.open ? 'Close' : 'Open'} ${folder.label}`, (state) => ({ ...state, folderOpen: { ...state.folderOpen, [key]: !folder.open } }));
    },
    [changeTree],
  );

  const startDrag = useCallback(
    (entry: SidebarEntry, event: ReactPointerEvent<HTMLElement>) => {
      if (renaming?.type === 'entry' && renaming.entry.id === entry.id) return;
      // A press on a control nested in the row is that control's.
      const control = event.target instanceof Element ? event.target.closest(nestedControls) : null;
      if (control && control !== event.currentTarget) return;
      startAssetPointerDrag(event, { kind: 'sidebar-entry', entryType: entry.kind, id: entry.assetId, label: entry.label });
    },
    [renaming],
  );

  const draggedId = drop.payload?.kind === 'sidebar-entry' ? `${drop.payload.entryType}-${drop.payload.id}` : null;
  const actions: TreeRowActions = {
    openEntry: (entry) => openSidebarEntry(entry, onSelectModule),
    toggleFolder,
    openMoreMenu: (entry, anchor) =>
      setMenu((held) => (held?.type === 'entry' && held.entry.id === entry.id && held.title === null ? null : { type: 'entry', entry, x: anchor.right - 144, y: anchor.bottom + 4, title: null })),
    openContextMenu: (entry, x, y) => setMenu({ type: 'entry', entry, x, y, title: entry.label }),
    startDrag,
    dragHandlers: drop.rowDragHandlers,
    renaming,
    renameText,
    setRenameText,
    commitRename,
    cancelRename: () => setRenaming(null),
    mark: drop.mark,
    savingId: drop.savingId,
    draggedId,
    generatingChats,
  };

  const menuEntry = menu?.type === 'entry' ? menu.entry : null;
  return (
    <>
      <div className={`ds-create-row${overflowing ? ' is-scrollable' : ''}`}>
        <button type="button" title={t('newFolder')} aria-label={t('newFolder')} onClick={() => void create('folder')}>
          <Icon name="folderPlus" />
        </button>
        <button type="button" title={t('newPlaylist')} aria-label={t('newPlaylist')} onClick={() => void create('playlist')}>
          <Icon name="playlistPlus" />
        </button>
        <button type="button" title={t('createDbTitle')} aria-label={t('createDbTitle')} onClick={onCreateDatabase} disabled={!onCreateDatabase}>
          <Icon name="database" />
        </button>
      </div>
      <div className="ds-sidebar-tree-scroll" ref={scrollRef}>
        <TreeSection name="databases" title={t('databases')} open={tree.databasesOpen} onToggle={() => toggleSection('databases')}>
          {databases.length === 0 ? (
            <div className="ds-folder-empty">{databasesQuery.isPending ? t('loadingDatabases') : t('emptyDatabases')}</div>
          ) : (
            databases.map((database) => (
              <DatabaseRow
                key={database.id}
                database={database}
                checked={scope.checked.has(database.id)}
                actions={actions}
                onClick={(db, modifiers) => {
                  if (renaming?.type === 'database' && renaming.id === db.id) return;
                  scope.clickDatabase(db.id, modifiers);
                }}
                onContextMenu={(db, x, y) => setMenu({ type: 'database', database: db, x, y })}
              />
            ))
          )}
        </TreeSection>
        {sections.pinned.length > 0 && (
          <TreeSection name="pinned" title={t('pinned')} open={tree.pinnedOpen} onToggle={() => toggleSection('pinned')}>
            {sections.pinned.map((node) => renderNode(node, actions))}
          </TreeSection>
        )}
        <TreeSection name="library" title={t('library')} open={tree.libraryOpen} onToggle={() => toggleSection('library')}>
          {sections.library.map((node) => renderNode(node, actions))}
        </TreeSection>
      </div>
      {menuEntry && menu?.type === 'entry' && (
        <EntryMenu
          entry={menuEntry}
          x={menu.x}
          y={menu.y}
          title={menu.title}
          pinned={operations.isPinned(menuEntry)}
          onClose={closeMenus}
          onTogglePin={() => {
            setMenu(null);
            void operations.togglePin(menuEntry).then((pinned) => {
              if (pinned) adjustTree((state) => (state.pinnedOpen ? state : { ...state, pinnedOpen: true }));
            });
          }}
          onRename={() => startRename({ type: 'entry', entry: menuEntry }, menuEntry.label)}
          onDelete={() => {
            setMenu(null);
            void operations.deleteEntry(menuEntry);
          }}
        />
      )}
      {menu?.type === 'database' && (
        <DatabaseMenu
          database={menu.database}
          x={menu.x}
          y={menu.y}
          onClose={closeMenus}
          onCheckAll={() => {
            setMenu(null);
            scope.checkAll();
          }}
          onCheckOnly={() => {
            setMenu(null);
            scope.clickDatabase(menu.database.id, { altKey: true, ctrlKey: false, metaKey: false });
          }}
          onScan={() => {
            setMenu(null);
            void databaseOperations.scanDatabase(menu.database);
          }}
          onClassify={
            onClassifyDatabase
              ? () => {
                  setMenu(null);
                  onClassifyDatabase(menu.database);
                }
              : undefined
          }
          onRename={() => startRename({ type: 'database', id: menu.database.id, label: entryLabel('database', menu.database.name) }, entryLabel('database', menu.database.name))}
          onRemove={() => {
            setMenu(null);
            databaseOperations.removeSoundDatabase(menu.database);
          }}
        />
      )}
    </>
  );
}
