// The eleven list filters and the folder filter with its pseudo folders, and the counts their
// menus show.
import type { MessageKey } from '../../desktopShell';
import type { ProjectEntry } from './projectLibraryTypes';

export const allFoldersId = '__all__';
export const unfiledFolderId = '__unfiled__';

export const projectFilterIds = [
  'all',
  'favorites',
  'recent',
  'previewReady',
  'active',
  'mediaComplete',
  'noMedia',
  'missingMedia',
  'externalMedia',
  'tagged',
  'done',
] as const;
export type ProjectFilterId = (typeof projectFilterIds)[number];

export const isProjectFilterId = (value: unknown): value is ProjectFilterId =>
  typeof value === 'string' && (projectFilterIds as readonly string[]).includes(value);

const recentLimit = 20;
const norm = (value: string): string => value.trim().toLowerCase();

export const projectFilterLabels: Record<ProjectFilterId, MessageKey> = {
  all: 'fAll',
  favorites: 'fFav',
  recent: 'fRecent',
  previewReady: 'fPreview',
  active: 'fActive',
  mediaComplete: 'fMediaComplete',
  noMedia: 'fNoMedia',
  missingMedia: 'fMissing',
  externalMedia: 'fExternal',
  tagged: 'fTagged',
  done: 'fDone',
};

const tests: Record<Exclude<ProjectFilterId, 'recent'>, (entry: ProjectEntry) => boolean> = {
  all: () => true,
  favorites: (entry) => entry.favorite,
  previewReady: (entry) => norm(entry.previewStatus) === 'ready',
  active: (entry) => norm(entry.status) === 'active',
  mediaComplete: (entry) => ['ok', 'media complete'].includes(norm(entry.healthCode)),
  noMedia: (entry) => norm(entry.healthCode) === 'no media',
  missingMedia: (entry) => entry.missing > 0,
  externalMedia: (entry) => entry.external > 0,
  tagged: (entry) => entry.tags,
  done: (entry) => entry.done || norm(entry.status) === 'done',
};

export function applyProjectFilter(entries: readonly ProjectEntry[], filter: ProjectFilterId): ProjectEntry[] {
  if (filter === 'recent') {
    return entries
      .filter((entry) => entry.lastOpened.trim() !== '')
      .sort((a, b) => (a.lastOpened < b.lastOpened ? 1 : a.lastOpened > b.lastOpened ? -1 : 0))
      .slice(0, recentLimit);
  }
  return entries.filter(tests[filter]);
}

export function applyFolderFilter(entries: readonly ProjectEntry[], folderFilter: string): ProjectEntry[] {
  if (folderFilter === allFoldersId) return [...entries];
  if (folderFilter === unfiledFolderId) return entries.filter((entry) => !entry.folderId);
  return entries.filter((entry) => entry.folderId === folderFilter);
}

/** The shown list: the folder filter first, then the list filter. */
export const shownProjects = (entries: readonly ProjectEntry[], folderFilter: string, filter: ProjectFilterId): ProjectEntry[] =>
  applyProjectFilter(applyFolderFilter(entries, folderFilter), filter);

/** The filter menu's counts: each filter over the folder-filtered entries. */
export function filterCounts(entries: readonly ProjectEntry[], folderFilter: string): Record<ProjectFilterId, number> {
  const inFolder = applyFolderFilter(entries, folderFilter);
  const counts = {} as Record<ProjectFilterId, number>;
  for (const id of projectFilterIds) counts[id] = applyProjectFilter(inFolder, id).length;
  return counts;
}

/** The folder menu's counts: the current list filter applied within each folder choice. */
export function folderCounts(entries: readonly ProjectEntry[], folderIds: readonly string[], filter: ProjectFilterId): Map<string, number> {
  const counts = new Map<string, number>();
  for (const id of [allFoldersId, unfiledFolderId, ...folderIds]) counts.set(id, shownProjects(entries, id, filter).length);
  return counts;
}
