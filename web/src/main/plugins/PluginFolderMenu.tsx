// The folder button and its menu: all plug-ins, unfiled, each folder with its count, new folder,
// rename in place and delete.
import { useEffect, useRef, useState } from 'react';
import { PluginIcon } from './PluginIcons';
import { useLang } from '../../desktopShell';
import { allFoldersId, folderNameLimit, unfiledFolderId } from './pluginFolders';
import type { PluginFolder } from './pluginStorage';
import { browserTexts, fill, folderTexts, pick } from './pluginTexts';

export interface PluginFolderMenuProps {
  folders: PluginFolder[];
  counts: ReadonlyMap<string, number>;
  allCount: number;
  selected: string | null;
  open: boolean;
  renamingId: string | null;
  setOpen: (open: boolean) => void;
  setRenamingId: (id: string | null) => void;
  onChoose: (id: string) => void;
  onCreate: () => void;
  onRename: (id: string, name: string) => void;
  onDelete: (folder: PluginFolder) => void;
}

export function PluginFolderMenu(props: PluginFolderMenuProps) {
  const { lang } = useLang();
  const { folders, counts, selected, open, setOpen, renamingId, setRenamingId } = props;
  const control = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const [draft, setDraft] = useState('');
  const shownName = selected === null ? pick(lang, browserTexts.allPlugins) : selected === unfiledFolderId ? pick(lang, folderTexts.unfiled) : (folders.find((folder) => folder.id === selected)?.name ?? '');

  useEffect(() => {
    if (!open) return undefined;
    const onPointer = (event: PointerEvent) => {
      if (!control.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !renamingId) {
        setOpen(false);
        button.current?.focus();
      }
    };
    window.addEventListener('pointerdown', onPointer);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointerdown', onPointer);
      window.removeEventListener('keydown', onKey);
    };
  }, [open, renamingId, setOpen]);

  useEffect(() => {
    if (renamingId) setDraft(folders.find((folder) => folder.id === renamingId)?.name ?? '');
  }, [renamingId, folders]);

  const entry = (id: string, name: string, count: number) => (
    <button type="button" role="menuitemradio" aria-checked={(selected ?? allFoldersId) === id} onClick={() => props.onChoose(id)}>
      <span>{name}</span>
      <span className="plugin-folder-count">{count}</span>
    </button>
  );

  return (
    <div
      ref={control}
      className="plugin-folder-control"
      onBlur={(event) => {
        // Focus moving to another element outside closes the menu; focus moving to nothing (the
        // app root takes it from a clicked button) does not, or a click could never open it.
        const next = event.relatedTarget as Node | null;
        if (open && !renamingId && next !== null && !control.current?.contains(next)) setOpen(false);
      }}
    >
      <button
        ref={button}
        type="button"
        className="plugin-folder-button"
        data-on={selected !== null ? 'true' : 'false'}
        aria-label={pick(lang, folderTexts.button)}
        title={fill(pick(lang, folderTexts.buttonTitle), { folder: shownName })}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <PluginIcon name="folder" /> {shownName}
      </button>
      {open ? (
        <div className="plugin-folder-menu" role="menu" aria-label={pick(lang, folderTexts.button)}>
          <button type="button" role="menuitem" onClick={props.onCreate}>
            + {pick(lang, folderTexts.newFolder)}
          </button>
          {entry(allFoldersId, pick(lang, browserTexts.allPlugins), props.allCount)}
          {entry(unfiledFolderId, pick(lang, folderTexts.unfiled), counts.get(unfiledFolderId) ?? 0)}
          {folders.map((folder) =>
            renamingId === folder.id ? (
              <input
                key={folder.id}
                autoFocus
                aria-label={pick(lang, folderTexts.nameLabel)}
                maxLength={folderNameLimit}
                value={draft}
                onFocus={(event) => event.currentTarget.select()}
                onChange={(event) => setDraft(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') props.onRename(folder.id, draft);
                  if (event.key === 'Escape') {
                    event.stopPropagation();
                    setRenamingId(null);
                  }
                }}
                onBlur={() => props.onRename(folder.id, draft)}
              />
            ) : (
              <div key={folder.id} className="plugin-folder-row">
                {entry(folder.id, folder.name, counts.get(folder.id) ?? 0)}
                <button type="button" aria-label={fill(pick(lang, folderTexts.rename), { name: folder.name })} onClick={() => setRenamingId(folder.id)}>
                  <PluginIcon name="pencil" />
                </button>
                <button type="button" aria-label={fill(pick(lang, folderTexts.remove), { name: folder.name })} onClick={() => props.onDelete(folder)}>
                  <PluginIcon name="trash" />
                </button>
              </div>
            ),
          )}
        </div>
      ) : null}
    </div>
  );
}
