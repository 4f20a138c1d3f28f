// The project library page: search, folders and filters over the listed projects, shown as a
// gallery or a table, with the project menu and the preview player at the bottom.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useCommandHandler } from '../../design-shell/commands/CommandProvider';
import { recordNavigation, registerNavigationScope } from '../../design-shell/navigation';
import { suspendAudioPreview } from '../../design-shell/sound';
import { useDawTransfer } from '../../design-shell/transfer';
import { emitPageEvent, pageEvents, useLang } from '../../desktopShell';
import { makeUniqueName } from '../sidebar/makeUniqueName';
import { ProjectContextMenu } from './ProjectContextMenu';
import { ProjectFolderMenu } from './ProjectFolderMenu';
import { ProjectGallery } from './ProjectGallery';
import { ProjectTable, type ProjectRowHandlers } from './ProjectTable';
import { ProjectTransportPlayer } from './ProjectTransportPlayer';
import { defaultProjectColumnState, type ProjectColumnState } from './projectColumns';
import { projectEntriesFromRecords } from './projectEntry';
import {
  allFoldersId,
  filterCounts,
  folderCounts,
  isProjectFilterId,
  projectFilterIds,
  projectFilterLabels,
  shownProjects,
  unfiledFolderId,
  type ProjectFilterId,
} from './projectFilters';
import {
  useCreateProjectFolder,
  useDeleteProjectFolder,
  useMoveProjectToFolder,
  useProjectLibrarySettings,
  useProjects,
  useProjectWatchReload,
  useRenameProjectFolder,
  useUpdateProjectMetadata,
} from './projectLibraryQueries';
import type { ProjectEntry, ProjectFolder } from './projectLibraryTypes';
import { errorText, projectText } from './projectTexts';
import { useDebouncedSearch } from './useDebouncedSearch';
import { useProjectActions } from './useProjectActions';
import { useProjectMarks } from './useProjectMarks';
import { useProjectTransportPlayer } from './useProjectTransportPlayer';
import './ProjectLibrary.css';

type View = 'gallery' | 'table';

interface ViewValue {
  filter: ProjectFilterId;
  folderFilter: string;
  projectId: string | null;
  view: View;
}

interface ProjectMenuState {
  entry: ProjectEntry;
  element: HTMLElement;
  x: number;
  y: number;
}

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });
const emptyFolders: ProjectFolder[] = [];

/**
 * The project library page. It stays mounted while other modules are shown; until it is first
 * shown it renders an empty page and sends no request.
 */
export function ProjectLibrary({ active = true }: { active?: boolean }) {
  const [shown, setShown] = useState(active);
  useEffect(() => {
    if (active) setShown(true);
  }, [active]);
  if (!shown && !active) return <div className="ds-module-page project-page inspector-hidden" data-active="false" />;
  return <ProjectLibraryPage active={active} />;
}

function ProjectLibraryPage({ active }: { active: boolean }) {
  const { t, lang } = useLang();
  const [selected, setSelected] = useState<ProjectEntry | null>(null);
  const selectedRef = useRef<ProjectEntry | null>(null);
  selectedRef.current = selected;
  const [view, setView] = useState<View>('gallery');
  const [filter, setFilter] = useState<ProjectFilterId>('all');
  const [folderFilter, setFolderFilter] = useState(allFoldersId);
  const [filterMenuOpen, setFilterMenuOpen] = useState(false);
  const [folderMenuOpen, setFolderMenuOpen] = useState(false);
  const [editingFolderId, setEditingFolderId] = useState<string | null>(null);
  const [projectMenu, setProjectMenu] = useState<ProjectMenuState | null>(null);
  const [columns, setColumnsState] = useState<ProjectColumnState>(defaultProjectColumnState);
  const setColumns = useCallback((update: (state: ProjectColumnState) => ProjectColumnState) => setColumnsState(update), []);
  const search = useDebouncedSearch();
  const searchAtFocus = useRef('');
  const folderButton = useRef<HTMLButtonElement>(null);

  const settings = useProjectLibrarySettings();
  const folders = useMemo(() => [...(settings.data?.projectFolders ?? emptyFolders)].sort((a, b) => a.name.localeCompare(b.name)), [settings.data]);
  useProjectWatchReload(active && settings.data?.watchFolder === true);
  const list = useProjects({ q: search.query, sortBy: settings.data?.sortBy ?? '' });
  const entries = useMemo(() => projectEntriesFromRecords(list.data?.projects ?? []), [list.data]);
  const metadata = useUpdateProjectMetadata();
  const marks = useProjectMarks(entries, { update: metadata.mutateAsync, toast });
  const shown = useMemo(() => shownProjects(marks.marked, folderFilter, filter), [marks.marked, folderFilter, filter]);
  const shownRef = useRef(shown);
  shownRef.current = shown;

  const changeSelection = useCallback((next: ProjectEntry | null) => {
    if ((selectedRef.current?.id ?? null) !== (next?.id ?? null)) suspendAudioPreview();
    selectedRef.current = next;
    setSelected(next);
  }, []);

  // The selection follows the shown list: kept while its project is shown, else the first one.
  useEffect(() => {
    const current = selectedRef.current;
    if (current && shown.some((entry) => entry.id === current.id)) {
      const fresh = shown.find((entry) => entry.id === current.id);
      if (fresh && (fresh.favorite !== current.favorite || fresh.done !== current.done || fresh.previewAudioPath !== current.previewAudioPath || fresh.previewExportedAt !== current.previewExportedAt || fresh.previewStatus !== current.previewStatus)) {
        selectedRef.current = fresh;
        setSelected(fresh);
      }
      return;
    }
    changeSelection(shown[0] ?? null);
  }, [shown, changeSelection]);

  // A folder filter naming a folder that went away falls back to every folder.
  useEffect(() => {
    if (!settings.data || folderFilter === allFoldersId || folderFilter === unfiledFolderId) return;
    if (!folders.some((folder) => folder.id === folderFilter)) {
      setFolderFilter(allFoldersId);
      setFolderMenuOpen(false);
    }
  }, [folders, folderFilter, settings.data]);

  const player = useProjectTransportPlayer({ active, selectedProject: selected, selectedProjectRef: selectedRef });
  const transfer = useDawTransfer();
  const actions = useProjectActions({ lang, toast, selectedRef, replaceSelected: (entry) => changeSelection(entry), transfer });

  // Navigation.
  const viewValue = useRef<ViewValue>({ filter, folderFilter, projectId: selected?.id ?? null, view });
  viewValue.current = { filter, folderFilter, projectId: selected?.id ?? null, view };
  const applyView = useCallback(
    (value: ViewValue) => {
      setFilter(value.filter);
      setFolderFilter(value.folderFilter || allFoldersId);
      setView(value.view);
      setFilterMenuOpen(false);
      setFolderMenuOpen(false);
      setProjectMenu(null);
      changeSelection(value.projectId ? (shownRef.current.find((entry) => entry.id === value.projectId) ?? marksRef.current.find((entry) => entry.id === value.projectId) ?? null) : null);
    },
    [changeSelection],
  );
  const marksRef = useRef(marks.marked);
  marksRef.current = marks.marked;
  const changeView = useCallback(
    (label: string, patch: Partial<ViewValue>, entry?: ProjectEntry | null) => {
      const from = viewValue.current;
      const to = { ...from, ...patch };
      recordNavigation({ label, changes: [{ scope: 'projects.view', from, to }] });
      setFilter(to.filter);
      setFolderFilter(to.folderFilter);
      setView(to.view);
      if (entry !== undefined) changeSelection(entry);
    },
    [changeSelection],
  );
  useEffect(
    () =>
      registerNavigationScope('projects.view', {
        capture: () => viewValue.current,
        canApply: (value) => {
          const v = value as Partial<ViewValue> | null;
          return !v?.projectId || marksRef.current.some((entry) => entry.id === v.projectId);
        },
        apply: (value) => {
          const v = value as Partial<ViewValue>;
          applyView({
            filter: isProjectFilterId(v.filter) ? v.filter : 'all',
            folderFilter: typeof v.folderFilter === 'string' ? v.folderFilter : allFoldersId,
            projectId: typeof v.projectId === 'string' ? v.projectId : null,
            view: v.view === 'table' ? 'table' : 'gallery',
          });
        },
      }),
    [applyView],
  );
  useEffect(
    () =>
      registerNavigationScope('projects.query', {
        capture: () => ({ query: search.text }),
        apply: (value) => search.setBoth(String((value as { query?: unknown })?.query ?? '')),
      }),
    [search],
  );

  const selectProject = useCallback((entry: ProjectEntry) => changeView(`Select ${entry.name}`, { projectId: entry.id }, entry), [changeView]);

  const chooseFilter = (id: ProjectFilterId) => {
    const next = id === filter && id !== 'all' ? 'all' : id;
    setFilterMenuOpen(false);
    const nextShown = shownProjects(marks.marked, folderFilter, next);
    const keep = selected && nextShown.some((entry) => entry.id === selected.id) ? selected : (nextShown[0] ?? null);
    changeView(`Filter projects by ${next}`, { filter: next, projectId: keep?.id ?? null }, keep);
  };
  const chooseFolder = (id: string) => {
    const next = id === folderFilter && id !== allFoldersId ? allFoldersId : id;
    setFolderMenuOpen(false);
    const nextShown = shownProjects(marks.marked, next, filter);
    const keep = selected && nextShown.some((entry) => entry.id === selected.id) ? selected : (nextShown[0] ?? null);
    changeView(`Filter projects by folder ${next}`, { folderFilter: next, projectId: keep?.id ?? null }, keep);
  };
  const toggleView = () => changeView(view === 'gallery' ? 'Show project table' : 'Show project gallery', { view: view === 'gallery' ? 'table' : 'gallery' });

  // Folders.
  const createFolder = useCreateProjectFolder();
  const renameFolder = useRenameProjectFolder();
  const deleteFolder = useDeleteProjectFolder();
  const moveProject = useMoveProjectToFolder();
  const newFolder = async () => {
    try {
      return await makeUniqueName(
        t('newFolder'),
        folders.map((folder) => folder.name),
        (name) => createFolder.mutateAsync(name),
      );
    } catch (error) {
      toast(errorText(error, projectText(lang, 'createFolderFailed')));
      return null;
    }
  };
  const newFolderFromMenu = async () => {
    const created = await newFolder();
    if (created) setEditingFolderId(created.folder.id);
  };
  const move = async (entry: ProjectEntry, folderId: string | null) => {
    try {
      await moveProject.mutateAsync({ path: entry.id, folderId });
    } catch (error) {
      toast(errorText(error, projectText(lang, 'moveFailed')));
    }
  };
  const newFolderForProject = async (entry: ProjectEntry) => {
    const created = await newFolder();
    if (created) await move(entry, created.folder.id);
  };
  const saveFolderName = async (folder: ProjectFolder, text: string) => {
    setEditingFolderId(null);
    const name = text.trim();
    if (name === '' || name === folder.name) return;
    try {
      await renameFolder.mutateAsync({ folderId: folder.id, name });
    } catch (error) {
      toast(errorText(error, projectText(lang, 'renameFolderFailed')));
    }
  };
  const removeFolder = async (folder: ProjectFolder) => {
    if (!window.confirm(t('deleteProjectFolderConfirm'))) return;
    try {
      await deleteFolder.mutateAsync(folder.id);
      if (folderFilter === folder.id) setFolderFilter(allFoldersId);
    } catch (error) {
      toast(errorText(error, projectText(lang, 'deleteFolderFailed')));
    }
  };

  // Menus close on blur, resize and Escape.
  const menuOpen = filterMenuOpen || folderMenuOpen || projectMenu !== null;
  const closeMenus = useCallback(() => {
    setFilterMenuOpen(false);
    setFolderMenuOpen(false);
    setProjectMenu(null);
    setEditingFolderId(null);
  }, []);
  useEffect(() => {
    if (!menuOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const origin = projectMenu?.element;
      closeMenus();
      if (origin && origin.isConnected) origin.focus();
      else folderButton.current?.focus();
    };
    window.addEventListener('blur', closeMenus);
    window.addEventListener('resize', closeMenus);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('blur', closeMenus);
      window.removeEventListener('resize', closeMenus);
      window.removeEventListener('keydown', onKey);
    };
  }, [menuOpen, projectMenu, closeMenus]);

  const rows: ProjectRowHandlers = {
    select: selectProject,
    open: (entry) => void actions.open(entry),
    openMenu: (entry, element, x, y) => {
      setFilterMenuOpen(false);
      setFolderMenuOpen(false);
      if (selectedRef.current?.id !== entry.id) selectProject(entry);
      setProjectMenu({ entry, element, x, y });
    },
  };

  const transferSelection = (kind: 'drag' | 'spot') => void actions.transferSelection(kind, player.projectSelectionTransferRequest, player.hasProjectSelection);
  const exportSelected = () => {
    if (selectedRef.current) void actions.exportPreview(selectedRef.current);
  };
  const loadSelected = () => {
    if (selectedRef.current) void actions.loadToTab(selectedRef.current, player.hasProjectSelection ? player.projectSelectionTimes : null);
  };
  const step = (direction: number) => {
    if (shown.length === 0) return;
    const at = selected ? shown.findIndex((entry) => entry.id === selected.id) : -1;
    const next = at < 0 ? shown[0] : shown[(at + direction + shown.length) % shown.length];
    if (next) selectProject(next);
  };

  useCommandHandler('projects.selection.previous', { active, enabled: () => shown.length > 0, run: () => step(-1) });
  useCommandHandler('projects.selection.next', { active, enabled: () => shown.length > 0, run: () => step(1) });
  useCommandHandler('projects.session.openSelected', { active, enabled: () => selected !== null && !actions.opening, run: () => selected && void actions.open(selected) });
  useCommandHandler('projects.selection.toggleFavorite', { active, enabled: () => selected !== null, run: () => selected && marks.toggleFavorite(selected) });
  useCommandHandler('projects.preview.export', { active, enabled: () => selected !== null && !actions.exporting, run: exportSelected });
  useCommandHandler('projects.selection.loadToTab', { active, enabled: () => selected !== null && !actions.loading, run: loadSelected });
  useCommandHandler('projects.view.toggle', { active, run: toggleView });
  useCommandHandler('sounds.session.spot', { active, enabled: () => player.projectSelectionTransferRequest !== null && transfer.phase === 'idle', run: () => transferSelection('spot') });

  const counts = useMemo(() => filterCounts(marks.marked, folderFilter), [marks.marked, folderFilter]);
  const perFolder = useMemo(() => folderCounts(marks.marked, folders.map((folder) => folder.id), filter), [marks.marked, folders, filter]);
  const folderLabel = folderFilter === allFoldersId ? t('allProjectFolders') : folderFilter === unfiledFolderId ? t('unfiledProjects') : (folders.find((folder) => folder.id === folderFilter)?.name ?? t('allProjectFolders'));
  const emptyText = shown.length === 0 && !list.isPending ? t('noProjectsInFolder') : null;
  const cellActions = { toggleDone: marks.toggleDone, toggleFavorite: marks.toggleFavorite, t };

  return (
    <div className="ds-module-page project-page inspector-hidden" data-active={active ? 'true' : 'false'}>
      <div className="project-library">
        <header className="project-header">
          <input
            className="project-search"
            type="search"
            aria-label={t('searchProjects')}
            placeholder={t('searchProjects')}
            data-workbench-search="true"
            value={search.text}
            onChange={(event) => search.setText(event.target.value)}
            onFocus={() => {
              searchAtFocus.current = search.text;
            }}
            onBlur={() => {
              if (searchAtFocus.current !== search.text) {
                recordNavigation({ label: 'Search projects', changes: [{ scope: 'projects.query', from: { query: searchAtFocus.current }, to: { query: search.text } }] });
              }
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter') event.currentTarget.blur();
            }}
          />
          <div className="project-folder-control">
            <button
              ref={folderButton}
              type="button"
              className={`project-folder-button${folderFilter !== allFoldersId ? ' is-on' : ''}`}
              aria-label={`${t('projectFolders')}: ${folderLabel}`}
              title={`${t('projectFolders')}: ${folderLabel}`}
              onClick={() => {
                setFolderMenuOpen((open) => !open);
                setFilterMenuOpen(false);
                setProjectMenu(null);
              }}
            >
              ▤ {folderLabel}
            </button>
            {folderMenuOpen && (
              <ProjectFolderMenu
                folders={folders}
                counts={perFolder}
                current={folderFilter}
                creating={createFolder.isPending}
                editingId={editingFolderId}
                t={t}
                lang={lang}
                choose={chooseFolder}
                create={() => void newFolderFromMenu()}
                startRename={setEditingFolderId}
                rename={(folder, name) => void saveFolderName(folder, name)}
                remove={(folder) => void removeFolder(folder)}
                close={() => {
                  setFolderMenuOpen(false);
                  setEditingFolderId(null);
                }}
              />
            )}
          </div>
        </header>
        <div className="project-tabs">
          <div role="tablist" className="project-view-tabs">
            {(['gallery', 'table'] as const).map((id) => (
              <button key={id} type="button" role="tab" aria-selected={view === id} className="project-view-tab" onClick={() => view !== id && toggleView()}>
                {t(id)}
              </button>
            ))}
          </div>
          <div className="project-filter-control">
            <button type="button" className="project-filter-button" aria-haspopup="menu" aria-expanded={filterMenuOpen} onClick={() => {
              setFilterMenuOpen((open) => !open);
              setFolderMenuOpen(false);
              setProjectMenu(null);
            }}>
              {t(projectFilterLabels[filter])} ▾
            </button>
            {filterMenuOpen && (
              <>
                <div className="project-backdrop" aria-label={projectText(lang, 'closeFilter')} onClick={() => setFilterMenuOpen(false)} />
                <div className="project-menu project-filter-menu" role="menu">
                  {projectFilterIds.map((id) => (
                    <button key={id} type="button" role="menuitemradio" aria-checked={filter === id} className="project-menu-item" onClick={() => chooseFilter(id)}>
                      <span className="project-menu-label">{t(projectFilterLabels[id])}</span>
                      <span className="project-menu-count">{counts[id]}</span>
                    </button>
                  ))}
                </div>
              </>
            )}
          </div>
        </div>
        {view === 'gallery' ? (
          <ProjectGallery entries={shown} selectedId={selected?.id ?? null} active={active} rows={rows} toggleFavorite={marks.toggleFavorite} t={t} emptyText={emptyText} />
        ) : (
          <ProjectTable entries={shown} selectedId={selected?.id ?? null} columns={columns} setColumns={setColumns} cellActions={cellActions} rows={rows} emptyText={emptyText} />
        )}
        <ProjectTransportPlayer
          player={player}
          project={selected}
          exporting={actions.exporting}
          loading={actions.loading}
          transferPhase={transfer.phase}
          transfer={transferSelection}
        />
      </div>
      {projectMenu && (
        <ProjectContextMenu
          entry={marks.marked.find((entry) => entry.id === projectMenu.entry.id) ?? projectMenu.entry}
          x={projectMenu.x}
          y={projectMenu.y}
          folders={folders}
          busy={createFolder.isPending || moveProject.isPending}
          t={t}
          lang={lang}
          close={() => setProjectMenu(null)}
          open={() => void actions.open(projectMenu.entry)}
          toggleFavorite={() => marks.toggleFavorite(marks.marked.find((entry) => entry.id === projectMenu.entry.id) ?? projectMenu.entry)}
          toggleDone={() => marks.toggleDone(marks.marked.find((entry) => entry.id === projectMenu.entry.id) ?? projectMenu.entry)}
          move={(folderId) => void move(projectMenu.entry, folderId)}
          createAndMove={() => void newFolderForProject(projectMenu.entry)}
        />
      )}
    </div>
  );
}
