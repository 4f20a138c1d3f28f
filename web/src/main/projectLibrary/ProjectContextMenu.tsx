// The project menu: open, favourite, done, and moving the project between folders.
import { useEffect, useRef } from 'react';
import { ContextMenu } from '../../design-shell/ContextMenu';
import type { MessageKey } from '../../desktopShell';
import type { ProjectEntry, ProjectFolder } from './projectLibraryTypes';
import { projectText } from './projectTexts';

interface ProjectContextMenuProps {
  entry: ProjectEntry;
  x: number;
  y: number;
  folders: readonly ProjectFolder[];
  busy: boolean;
  t: (key: MessageKey) => string;
  lang: string;
  close: () => void;
  open: () => void;
  toggleFavorite: () => void;
  toggleDone: () => void;
  move: (folderId: string | null) => void;
  createAndMove: () => void;
}

export function ProjectContextMenu(props: ProjectContextMenuProps) {
  const { entry, folders, t, lang } = props;
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), []);
  const item = (label: string, run: () => void, checked?: boolean, disabled = false, ref?: typeof first) => (
    <button
      ref={ref}
      type="button"
      role={checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
      aria-checked={checked}
      className="project-menu-item"
      disabled={disabled}
      onClick={() => {
        props.close();
        run();
      }}
    >
      <span className="project-menu-mark">{checked ? '✓' : ''}</span>
      <span className="project-menu-label">{label}</span>
    </button>
  );
  const dismiss = (event: { preventDefault: () => void }) => {
    event.preventDefault();
    props.close();
  };
  return (
    <>
      <div className="project-backdrop" aria-label={projectText(lang, 'closeProjectMenu')} onClick={dismiss} onContextMenu={dismiss} />
      <ContextMenu className="project-menu" x={props.x} y={props.y}>
        {item(projectText(lang, 'openProject'), props.open, undefined, false, first)}
        {item(t('fFav'), props.toggleFavorite, entry.favorite)}
        {item(t('fDone'), props.toggleDone, entry.done)}
        <div className="project-menu-separator" role="separator" />
        <div className="project-menu-heading">{t('moveToFolder')}</div>
        {entry.folderId ? item(t('removeFromFolder'), () => props.move(null), undefined, props.busy) : item(t('unfiledProjects'), () => undefined, true, props.busy)}
        {folders.map((folder) => (
          <span key={folder.id}>{item(folder.name, () => props.move(folder.id), entry.folderId === folder.id, props.busy)}</span>
        ))}
        <div className="project-menu-separator" role="separator" />
        {item(`＋ ${t('newFolder')}`, props.createAndMove, undefined, props.busy)}
      </ContextMenu>
    </>
  );
}
