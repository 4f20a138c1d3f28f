// Project Library: the roots (added through the folder dialog, several at once, without
// duplicates) and the watch flag. The recursive flag and the sort order are kept unchanged. While
// the settings load nothing can be edited (what is read replaces them); while they cannot be read,
// the tab says so and offers Retry instead of the fields.
import { emitPageEvent, pageEvents, useLang } from '../../../desktopShell';
import type { ProjectLoad } from '../usePreferencesPanelState';
import { PrefSection } from '../controls/PrefSection';
import { SettingsRow } from '../controls/SettingsRow';
import { SettingsSwitch } from '../controls/SettingsSwitch';
import { uniquePaths } from '../preferencesModel';
import { chooseFolders } from './chooseFolder';
import { RootsMenu } from './RootsMenu';
import { patchSection, type TabProps } from './tabProps';

export interface ProjectLibraryTabProps extends TabProps {
  load: ProjectLoad;
  error: string | null;
  onRetry: () => void;
}

const chooseFailed = 'Failed to choose project folder.';
const texts = {
  unreadable: { en: 'The project library settings could not be read.', zh: '无法读取项目库设置。' },
  retry: { en: 'Retry', zh: '重试' },
} as const;

export function ProjectLibraryTab({ model, setModel, load, error, onRetry }: ProjectLibraryTabProps) {
  const { lang, t } = useLang();
  const patch = patchSection(setModel, 'project');
  const roots = model.project.roots;
  if (load === 'failed') {
    return (
      <PrefSection title={t('pLibTitle')} description={t('pLibDesc')}>
        <p className="pref-error" role="alert">
          {texts.unreadable[lang]}
          {error ? ` ${error}` : ''}
        </p>
        <div className="pref-deploy-row">
          <button type="button" className="pref-button" onClick={onRetry}>
            {texts.retry[lang]}
          </button>
        </div>
      </PrefSection>
    );
  }
  const line = load === 'loading' ? 'Loading...' : roots.length > 0 ? roots.join('; ') : 'No project library paths';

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
          {load === 'ready' && <RootsMenu roots={roots} onAdd={() => void add()} onRemove={(root) => patch({ roots: roots.filter((kept) => kept !== root) })} />}
        </span>
      </div>
      <SettingsRow title={t('pWatchFolder')} description={t('pWatchFolderDesc')}>
        <SettingsSwitch label={t('pWatchFolder')} checked={model.project.watchFolder} disabled={load !== 'ready'} onChange={(watchFolder) => patch({ watchFolder })} />
      </SettingsRow>
    </PrefSection>
  );
}
