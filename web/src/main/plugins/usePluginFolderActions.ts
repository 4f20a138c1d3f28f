// The browser's folders: the folder menu and its renaming, the card's folder menu, and the
// folder edits, each written to storage before it shows (a failed write changes nothing and says
// so on the notice line).
import { useEffect, useState } from 'react';
import type { ChipState } from './filterChips';
import type { UiLanguage } from './pluginCategories';
import { allFoldersId, assignGroup, createFolder, deleteFolder, folderNameRefusal, renameFolder } from './pluginFolders';
import type { PluginFolder, PluginFolderStore } from './pluginStorage';
import { fill, folderTexts, pick } from './pluginTexts';
import type { PluginGroup } from './pluginTypes';

/** The card's folder menu: its group, where it opens, and the card element it came from. */
export interface CardMenuTarget {
  groupId: string;
  x: number;
  y: number;
  card: HTMLElement | null;
}

export interface FolderActionDeps {
  active: boolean;
  lang: UiLanguage;
  folderStore: PluginFolderStore;
  saveFolders: (next: PluginFolderStore) => boolean;
  chips: ChipState;
  setChips: (change: (current: ChipState) => ChipState) => void;
  setNotice: (text: string | null) => void;
}

/** Where focus goes back to when the card's menu closes from the keyboard: the card's picture. */
export function focusCard(card: HTMLElement | null): void {
  if (!card?.isConnected) return;
  (card.querySelector<HTMLElement>('.plugin-card-shot') ?? card).focus();
}

export function usePluginFolderActions({ active, lang, folderStore, saveFolders, chips, setChips, setNotice }: FolderActionDeps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [cardMenu, setCardMenu] = useState<CardMenuTarget | null>(null);

  useEffect(() => {
    if (active) return;
    setMenuOpen(false);
    setRenamingId(null);
    setCardMenu(null);
  }, [active]);

  const writeFolders = (next: PluginFolderStore): boolean => {
    if (saveFolders(next)) return true;
    setNotice(pick(lang, folderTexts.saveFailed));
    return false;
  };
  const choose = (id: string) => {
    setChips((current) => (id === allFoldersId ? { ...current, folder: null } : { ...current, folder: { id, enabled: true } }));
    setMenuOpen(false);
  };
  const create = async (group?: PluginGroup) => {
    const next = await createFolder(folderStore, lang, crypto.randomUUID(), group);
    if (!writeFolders(next)) return;
    setMenuOpen(true);
    setRenamingId(next.folders.at(-1)?.id ?? null);
  };
  const rename = (id: string, name: string) => {
    setRenamingId(null);
    const outcome = renameFolder(folderStore, id, name);
    if ('refused' in outcome) setNotice(pick(lang, folderNameRefusal));
    else if (outcome.store !== folderStore) writeFolders(outcome.store);
  };
  const remove = (folder: PluginFolder) => {
    if (!window.confirm(fill(pick(lang, folderTexts.confirmDelete), { name: folder.name }))) return;
    if (!writeFolders(deleteFolder(folderStore, folder.id))) return;
    if (chips.folder?.id === folder.id) setChips((current) => ({ ...current, folder: null }));
  };
  const moveGroup = (group: PluginGroup, folderId: string | null) => {
    writeFolders(assignGroup(folderStore, group, folderId));
    setCardMenu(null);
  };
  const createAndMove = (group: PluginGroup) => {
    setCardMenu(null);
    void create(group);
  };
  /** Closes the card's menu; from the keyboard, focus returns to its card. */
  const closeCardMenu = (returnFocus: boolean) => {
    if (returnFocus) focusCard(cardMenu?.card ?? null);
    setCardMenu(null);
  };

  return {
    menuOpen,
    setMenuOpen,
    renamingId,
    setRenamingId,
    cardMenu,
    openCardMenu: setCardMenu,
    closeCardMenu,
    choose,
    create,
    rename,
    remove,
    moveGroup,
    createAndMove,
  };
}
