import { Icon } from '../design-shell';
import { openExternalUrl, useLang } from '../desktopShell';
import { formatUpdateStatus, isUpdateBusy, type UpdateStatus } from '../trayMenuData';
import { showToast } from './useToastMessage';
import { closeWindow } from './windowControls';

export const productWebsiteUrl = 'https://quillarby.app';

export interface AppMenuProps {
  autoPlay: boolean;
  updateStatus: UpdateStatus;
  onCheckUpdate: () => void;
  onInstallUpdate: () => void;
  onClose: () => void;
  runCommand: (id: string) => void;
}

/** The menu under the titlebar's menu button, with the full-window layer that closes it. */
export function AppMenu({ autoPlay, updateStatus, onCheckUpdate, onInstallUpdate, onClose, runCommand }: AppMenuProps) {
  const { t, lang } = useLang();
  const openWebsite = async () => {
    onClose();
    try {
      await openExternalUrl(productWebsiteUrl);
    } catch {
      showToast(
        lang === 'zh'
          ? `无法打开网站，请在浏览器中访问 ${productWebsiteUrl}。`
          : `Could not open the website. Visit ${productWebsiteUrl} in your browser.`,
      );
    }
  };
  return (
    <>
      <button type="button" className="ds-menu-scrim" aria-label="Close menu" onClick={onClose} />
      {/* The menu opens inside the titlebar: a press anywhere in it must not move the window. */}
      <div className="ds-app-menu" role="menu" data-no-window-drag="true">
        <button type="button" role="menuitem" onClick={() => runCommand('app.preferences.open')}>
          <Icon name="gear" />
          <span>{t('preference')}</span>
        </button>
        <button type="button" role="menuitem" disabled={isUpdateBusy(updateStatus)} onClick={onCheckUpdate}>
          <Icon name="refresh" />
          <span>{updateStatus.phase === 'checking' ? (lang === 'zh' ? '正在检查\u2026' : 'Checking\u2026') : t('checkUpdate')}</span>
        </button>
        <button
          type="button"
          role="menuitem"
          className={`ds-update-menu-status is-${updateStatus.phase}`}
          disabled={updateStatus.phase !== 'available' && updateStatus.phase !== 'error'}
          onClick={updateStatus.phase === 'error' ? onCheckUpdate : onInstallUpdate}
        >
          <span>{formatUpdateStatus(updateStatus, lang)}</span>
        </button>
        <button type="button" role="menuitem" title={productWebsiteUrl} onClick={() => void openWebsite()}>
          <Icon name="globe" />
          <span>{t('showWebsite')}</span>
        </button>
        <hr />
        <button type="button" role="menuitemcheckbox" aria-checked={autoPlay} onClick={() => runCommand('app.autoplay.toggle')}>
          <Icon name="play" />
          <span>{t('autoPlay')}</span>
          <span className={autoPlay ? 'ds-menu-toggle on' : 'ds-menu-toggle'} aria-hidden="true" />
        </button>
        <hr />
        <button type="button" role="menuitem" className="danger" onClick={() => void closeWindow()}>
          <Icon name="logout" />
          <span>{t('quit')}</span>
        </button>
      </div>
    </>
  );
}
