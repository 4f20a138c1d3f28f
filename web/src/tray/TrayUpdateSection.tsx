import { useLang } from '../desktopShell';
import { formatUpdateStatus, isUpdateBusy, type UpdateStatus } from '../trayMenuData';

export interface TrayUpdateSectionProps {
  status: UpdateStatus;
  runAction: (action: 'check-update' | 'updates') => void;
}

/** The update check and the mirrored update status; only "available" and "error" can be chosen. */
export function TrayUpdateSection({ status, runAction }: TrayUpdateSectionProps) {
  const { lang, t } = useLang();
  const statusEnabled = status.phase === 'available' || status.phase === 'error';
  return (
    <section className="tray-section tray-actions">
      <button type="button" className="tray-row" disabled={isUpdateBusy(status)} onClick={() => runAction('check-update')}>
        <span>{t('checkUpdate')}</span>
      </button>
      <button
        type="button"
        className={`tray-row tray-update-status is-${status.phase}`}
        disabled={!statusEnabled}
        onClick={() => runAction(status.phase === 'error' ? 'check-update' : 'updates')}
      >
        <span>{formatUpdateStatus(status, lang)}</span>
      </button>
    </section>
  );
}
