// Project Library: the roots (added through the folder dialog, several at once, without
// duplicates) and the watch flag. The recursive flag and the sort order are kept unchanged.
import { emitPageEvent, pageEvents, useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { SettingsRow } from '../controls/SettingsRow';
import { SettingsSwitch } from '../controls/SettingsSwitch';
import { uniquePaths } from '../preferencesModel';
import { chooseFolders } from './chooseFolder';
import { RootsMenu } from './RootsMenu';
import { patchSection, type TabProps } from './tabProps';

export interface ProjectLibraryTabProps extends TabProps {
  loading: boolean;
}

const chooseFailed = 'Failed to choose project folder.';

export function ProjectLibraryTab({ model, setModel, loading }: ProjectLibraryTabProps) {
  const { t } = useLang();
  const patch = patchSection(setModel, 'project');
  const roots = model.project.roots;
  const line = loading ? 'Loading...' : roots.length > 0 ? roots.join('; ') : 'No project library paths';

  const add = async () => {
    try {
      const chosen = await chooseFolders();
      if (chosen.length > 0) setModel((current) => ({ ...current, project: { ...current.project, roots: uniquePaths([...current.project.roots, ...chosen]) } }));
    } catch (failure) {
      const message = failure instanceof Error && failure.message !== '' ? failure.message : chooseFailed;
      emitPageEvent(pageEvents.toast, { message });
    }
  };

  return (
    <PrefSection title={t('pLibTitle')} description={t('pLibDesc')}>
      <div className="pref-field">
        <span>{t('pLibPath')}</span>
        <span className="pref-field-line">
          <span className="pref-roots mono">{line}</span>
          <RootsMenu roots={roots} onAdd={() => void add()} onRemove={(root) => patch({ roots: roots.filter((kept) => kept !== root) })} />
        </span>
      </div>
      <SettingsRow title={t('pWatchFolder')} description={t('pWatchFolderDesc')}>
        <SettingsSwitch label={t('pWatchFolder')} checked={model.project.watchFolder} onChange={(watchFolder) => patch({ watchFolder })} />
      </SettingsRow>
    </PrefSection>
  );
}
