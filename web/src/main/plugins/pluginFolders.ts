// Local plug-in folders: which folder a group is in, and the edits of the folder store. Every
// function answers a new store and leaves the one given unchanged.
import { makeUniqueName } from '../sidebar/makeUniqueName';
import type { UiLanguage } from './pluginCategories';
import type { PluginFolder, PluginFolderStore } from './pluginStorage';
import type { PluginGroup } from './pluginTypes';

export const unfiledFolderId = 'unfiled';
export const allFoldersId = 'all';
export const folderNameLimit = 96;

export const folderNameRefusal = {
  en: 'Use a unique folder name of up to 96 characters.',
  zh: '文件夹名称不能重复，且最多 96 个字符。',
} as const;

export function folderOfGroup(group: PluginGroup, store: PluginFolderStore): string {
  const own = store.assignments[group.defaultId];
  if (own !== undefined) return own;
  for (const build of group.variants) {
    const folder = store.assignments[build.id];
    if (folder !== undefined) return folder;
  }
  return unfiledFolderId;
}

export function assignGroup(store: PluginFolderStore, group: PluginGroup, folderId: string | null): PluginFolderStore {
  if (folderId !== null && !store.folders.some((folder) => folder.id === folderId)) return store;
  const assignments = { ...store.assignments };
  for (const build of group.variants) {
    if (folderId === null) delete assignments[build.id];
    else assignments[build.id] = folderId;
  }
  return { ...store, assignments };
}

export async function createFolder(store: PluginFolderStore, lang: UiLanguage, id: string, group?: PluginGroup): Promise<PluginFolderStore> {
  const base = lang === 'zh' ? '新建文件夹' : 'New Folder';
  const name = await makeUniqueName(base, store.folders.map((folder) => folder.name), (candidate) => Promise.resolve(candidate));
  const created: PluginFolderStore = { ...store, folders: [...store.folders, { id, name }] };
  return group ? assignGroup(created, group, id) : created;
}

export type RenameOutcome = { store: PluginFolderStore } | { refused: true };

export function renameFolder(store: PluginFolderStore, id: string, proposed: string): RenameOutcome {
  const name = proposed.trim();
  if (name === '') return { store };
  const lowered = name.toLocaleLowerCase();
  if ([...name].length > folderNameLimit || store.folders.some((folder) => folder.id !== id && folder.name.toLocaleLowerCase() === lowered)) {
    return { refused: true };
  }
  return { store: { ...store, folders: store.folders.map((folder) => (folder.id === id ? { ...folder, name } : folder)) } };
}

export function deleteFolder(store: PluginFolderStore, id: string): PluginFolderStore {
  const assignments = Object.fromEntries(Object.entries(store.assignments).filter(([, folder]) => folder !== id));
  return { folders: store.folders.filter((folder) => folder.id !== id), assignments };
}

export function sortedFolders(folders: readonly PluginFolder[], lang: UiLanguage): PluginFolder[] {
  const collator = new Intl.Collator(lang === 'zh' ? 'zh-CN' : 'en');
  return [...folders].sort((a, b) => collator.compare(a.name, b.name));
}
