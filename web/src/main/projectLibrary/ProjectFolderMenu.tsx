// The folder control's menu: the pseudo folders and the user's folders with their counts, a new
// folder button, and rename in place and delete per folder.
import { useRef, useState } from 'react';
import type { MessageKey } from '../../desktopShell';
import { allFoldersId, unfiledFolderId } from './projectFilters';
import type { ProjectFolder } from './projectLibraryTypes';
import { projectText } from './projectTexts';

interface ProjectFolderMenuProps {
  folders: readonly ProjectFolder[];
  counts: Map<string, number>;
  current: string;
  creating: boolean;
  editingId: string | null;
  t: (key: MessageKey) => string;
  lang: string;
  choose: (folderId: string) => void;
  create: () => void;
  startRename: (folderId: string | null) => void;
  rename: (folder: ProjectFolder, name: string) => void;
  remove: (folder: ProjectFolder) => void;
  close: () => void;
}

const maxFolderName = 96;

function FolderNameField({ folder, lang, save, cancel }: { folder: ProjectFolder; lang: string; save: (name: string) => void; cancel: () => void }) {
  const [text, setText] = useState(folder.name);
  // Enter or Escape ends the edit; the blur that follows must not save again.
  const done = useRef(false);
  const finish = (run: () => void) => {
    if (done.current) return;
    done.current = true;
    run();
  };
  return (
    <input
      className="project-folder-input"
      aria-label={projectText(lang, 'folderName')}
      maxLength={maxFolderName}
      autoFocus
      value={text}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') finish(() => save(text));
        if (event.key === 'Escape') {
          event.stopPropagation();
          finish(cancel);
        }
      }}
      onBlur={() => finish(() => save(text))}
    />
  );
}

export function ProjectFolderMenu(props: ProjectFolderMenuProps) {
  const { folders, counts, current, creating, editingId, t, lang } = props;
  const choice = (id: string, label: string) => (
    <button type="button" role="menuitemradio" aria-checked={current === id} className="project-menu-item" onClick={() => props.choose(id)}>
      <span className="project-menu-label">{label}</span>
      <span className="project-menu-count">{counts.get(id) ?? 0}</span>
    </button>
  );
  return (
    <>
      <div className="project-backdrop" aria-label={projectText(lang, 'closeFolderMenu')} onClick={props.close} />
      <div className="project-menu project-folder-menu" role="menu">
        <div className="project-menu-title">
          {t('projectFolders')}
          <button type="button" className="project-menu-action" disabled={creating} onClick={props.create}>
            ＋ {t('newFolder')}
          </button>
        </div>
        {choice(allFoldersId, t('allProjectFolders'))}
        {choice(unfiledFolderId, t('unfiledProjects'))}
        {folders.map((folder) => (
          <div key={folder.id} className="project-folder-row">
            {editingId === folder.id ? (
              <FolderNameField folder={folder} lang={lang} save={(name) => props.rename(folder, name)} cancel={() => props.startRename(null)} />
            ) : (
              choice(folder.id, folder.name)
            )}
            <button type="button" className="project-icon-button" title={t('rename')} aria-label={`Rename ${folder.name}`} onClick={() => props.startRename(folder.id)}>
              ✎
            </button>
            <button type="button" className="project-icon-button" title={t('delete')} aria-label={`Delete ${folder.name}`} onClick={() => props.remove(folder)}>
              ✕
            </button>
          </div>
        ))}
      </div>
    </>
  );
}
