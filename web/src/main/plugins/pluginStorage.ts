// Reading and writing the plug-in browser's collections in web storage. Every read is defensive:
// a missing key, bad JSON or a wrong shape gives the default.
import type { FacetKey } from './pluginCategories';
import { facetKeys } from './pluginCategories';
import type { PendingPluginImport } from './pluginTypes';

export const pluginStorageKeys = {
  workspace: 'quillarby.plugins.workspace.v1',
  folders: 'quillarby.plugins.folders.v1',
  folderSelection: 'quillarby.plugins.folders.v1.selection',
  lockedFilters: 'quillarby.plugins.lockedFilters.v1',
  filterOrder: 'quillarby.plugins.filterOrder.v1',
  filterGroups: 'quillarby.plugins.filterGroups.v1',
  knownPlugins: 'quillarby.plugins.knownPlugins.v1',
  pendingImport: 'quillarby.plugins.pendingImport.v1',
  captureJob: 'quillarby.plugins.captureJob.v1',
  dismissedCaptureJobs: 'quillarby.plugins.captureJob.v1.dismissed',
} as const;

/** How many dismissed capture jobs are remembered (the newest). */
export const dismissedCaptureJobLimit = 20;

export interface PluginWorkspace {
  chain: string[];
  recent: string[];
  hidden: string[];
  channels: Record<string, string>;
  view: 'grid' | 'list';
}

export interface PluginFolder {
  id: string;
  name: string;
}

export interface PluginFolderStore {
  folders: PluginFolder[];
  assignments: Record<string, string>;
}

export interface PluginFolderSelection {
  id: string;
  enabled: boolean;
}

export interface PluginFilterEntry {
  key: FacetKey;
  value: string;
  enabled: boolean;
}

export const emptyWorkspace = (): PluginWorkspace => ({ chain: [], recent: [], hidden: [], channels: {}, view: 'grid' });

export const storedListLimit = 500;

function readJson(storage: Storage | undefined, key: string): unknown {
  try {
    const text = storage?.getItem(key);
    return text == null ? undefined : (JSON.parse(text) as unknown);
  } catch {
    return undefined;
  }
}

/** Writes JSON; answers false when the storage refused it. */
export function writeJson(storage: Storage | undefined, key: string, value: unknown): boolean {
  try {
    if (!storage) return false;
    if (value === null || value === undefined) storage.removeItem(key);
    else storage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** The storage itself; reaching it throws where the page may not use storage, which means none. */
function storageOf(kind: 'localStorage' | 'sessionStorage'): Storage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : window[kind];
  } catch {
    return undefined;
  }
}
const local = (): Storage | undefined => storageOf('localStorage');
const session = (): Storage | undefined => storageOf('sessionStorage');

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((each): each is string => typeof each === 'string') : []);

export function parseWorkspace(value: unknown): PluginWorkspace {
  if (!isRecord(value)) return emptyWorkspace();
  const channels: Record<string, string> = {};
  if (isRecord(value.channels)) {
    for (const [group, id] of Object.entries(value.channels)) if (typeof id === 'string') channels[group] = id;
  }
  return {
    chain: texts(value.chain).slice(0, storedListLimit),
    recent: texts(value.recent).slice(0, storedListLimit),
    hidden: [...new Set(texts(value.hidden))],
    channels,
    view: value.view === 'list' ? 'list' : 'grid',
  };
}

export function parseFolderStore(value: unknown): PluginFolderStore {
  if (!isRecord(value)) return { folders: [], assignments: {} };
  const folders = Array.isArray(value.folders)
    ? value.folders.filter((each): each is PluginFolder => isRecord(each) && typeof each.id === 'string' && typeof each.name === 'string').map(({ id, name }) => ({ id, name }))
    : [];
  const known = new Set(folders.map((folder) => folder.id));
  const assignments: Record<string, string> = {};
  if (isRecord(value.assignments)) {
    for (const [build, folder] of Object.entries(value.assignments)) if (typeof folder === 'string' && known.has(folder)) assignments[build] = folder;
  }
  return { folders, assignments };
}

export function parseFolderSelection(value: unknown, folders: readonly PluginFolder[]): PluginFolderSelection | null {
  if (!isRecord(value) || typeof value.enabled !== 'boolean' || typeof value.id !== 'string') return null;
  if (value.id !== 'unfiled' && !folders.some((folder) => folder.id === value.id)) return null;
  return { id: value.id, enabled: value.enabled };
}

export function parseFilterEntries(value: unknown): PluginFilterEntry[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const entries: PluginFilterEntry[] = [];
  for (const each of value) {
    if (!isRecord(each)) continue;
    const { key, value: text, enabled } = each;
    if (typeof key !== 'string' || !(facetKeys as readonly string[]).includes(key)) continue;
    if (typeof text !== 'string' || text === '' || typeof enabled !== 'boolean') continue;
    const id = JSON.stringify([key, text]);
    if (seen.has(id)) continue;
    seen.add(id);
    entries.push({ key: key as FacetKey, value: text, enabled });
  }
  return entries;
}

export function parseChipGroups(value: unknown): string[][] {
  if (!Array.isArray(value)) return [];
  const taken = new Set<string>();
  const groups: string[][] = [];
  for (const each of value) {
    const members = texts(each).filter((id) => id !== '' && !taken.has(id));
    const unique = [...new Set(members)];
    if (unique.length < 2) continue;
    unique.forEach((id) => taken.add(id));
    groups.push(unique);
  }
  return groups;
}

export function parsePendingImport(value: unknown): PendingPluginImport | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null;
  if (!isRecord(value.target) || typeof value.target.trackGuid !== 'string') return null;
  if (!Array.isArray(value.ids) || !value.ids.every((id) => typeof id === 'string')) return null;
  return { id: value.id, target: value.target as unknown as PendingPluginImport['target'], ids: value.ids as string[] };
}

export const readWorkspace = (): PluginWorkspace => parseWorkspace(readJson(local(), pluginStorageKeys.workspace));
export const writeWorkspace = (workspace: PluginWorkspace): boolean => writeJson(local(), pluginStorageKeys.workspace, workspace);
export const readFolderStore = (): PluginFolderStore => parseFolderStore(readJson(local(), pluginStorageKeys.folders));
export const writeFolderStore = (store: PluginFolderStore): boolean => writeJson(local(), pluginStorageKeys.folders, store);
export const readFolderSelection = (folders: readonly PluginFolder[]): PluginFolderSelection | null =>
  parseFolderSelection(readJson(local(), pluginStorageKeys.folderSelection), folders);
export const writeFolderSelection = (selection: PluginFolderSelection | null): boolean =>
  writeJson(local(), pluginStorageKeys.folderSelection, selection);
export const readFilterEntries = (): PluginFilterEntry[] => parseFilterEntries(readJson(local(), pluginStorageKeys.lockedFilters));
export const writeFilterEntries = (entries: PluginFilterEntry[]): boolean => writeJson(local(), pluginStorageKeys.lockedFilters, entries);
export const readChipOrder = (): string[] => texts(readJson(local(), pluginStorageKeys.filterOrder));
export const writeChipOrder = (order: string[]): boolean => writeJson(local(), pluginStorageKeys.filterOrder, order);
export const readChipGroups = (): string[][] => parseChipGroups(readJson(local(), pluginStorageKeys.filterGroups));
export const writeChipGroups = (groups: string[][]): boolean => writeJson(local(), pluginStorageKeys.filterGroups, groups);
export const readKnownPlugins = (): string[] | null => {
  const value = readJson(local(), pluginStorageKeys.knownPlugins);
  return Array.isArray(value) ? texts(value) : null;
};
export const writeKnownPlugins = (ids: string[]): boolean => writeJson(local(), pluginStorageKeys.knownPlugins, ids);
export const readPendingImport = (): PendingPluginImport | null => parsePendingImport(readJson(local(), pluginStorageKeys.pendingImport));
export const writePendingImport = (pending: PendingPluginImport | null): boolean => writeJson(local(), pluginStorageKeys.pendingImport, pending);
export const readFollowedCaptureJob = (): string | null => {
  const value = readJson(session(), pluginStorageKeys.captureJob);
  return typeof value === 'string' ? value : null;
};
export const writeFollowedCaptureJob = (id: string | null): boolean => writeJson(session(), pluginStorageKeys.captureJob, id);
/** Ids of stopped, failed or interrupted capture jobs whose progress the user dismissed. */
export const readDismissedCaptureJobs = (): string[] => texts(readJson(local(), pluginStorageKeys.dismissedCaptureJobs));
export const rememberDismissedCaptureJob = (id: string): boolean =>
  writeJson(local(), pluginStorageKeys.dismissedCaptureJobs, [...readDismissedCaptureJobs().filter((each) => each !== id), id].slice(-dismissedCaptureJobLimit));
