import { useLang } from '../desktopShell';
import type { SidecarHealthState } from './sidecarHealthMonitor';

/** The Bridge and API dots at the foot of the sidebar. */
export function StatusFooter({ health }: { health: SidecarHealthState }) {
  const { t } = useLang();
  return (
    <footer className="ds-runtime-status">
      <div className="ds-runtime-health">
        <span className={`ds-runtime-dot ${health.bridge}`} title={`Bridge: ${health.bridgeStatus}`} data-light="bridge" />
        <span>{t('bridge')}</span>
        <span className={`ds-runtime-dot ${health.api}`} title={`API: ${health.apiStatus}`} data-light="api" />
        <span>{t('api')}</span>
      </div>
    </footer>
  );
}
