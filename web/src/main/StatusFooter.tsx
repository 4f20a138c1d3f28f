import type { ReactNode } from 'react';
import { useLang } from '../desktopShell';
import type { SidecarHealthState } from './sidecarHealthMonitor';

/** The Bridge and API dots at the foot of the sidebar, below the background tasks while there are any. */
export function StatusFooter({ health, backgroundTasks }: { health: SidecarHealthState; backgroundTasks?: ReactNode }) {
  const { t, lang } = useLang();
  return (
    <footer className="ds-runtime-status">
      {backgroundTasks ? (
        <div className="ds-runtime-tasks" role="group" aria-label={lang === 'zh' ? '后台任务' : 'Background tasks'}>
          {backgroundTasks}
        </div>
      ) : null}
      <div className="ds-runtime-health">
        <span className={`ds-runtime-dot ${health.bridge}`} title={`Bridge: ${health.bridgeStatus}`} data-light="bridge" />
        <span>{t('bridge')}</span>
        <span className={`ds-runtime-dot ${health.api}`} title={`API: ${health.apiStatus}`} data-light="api" />
        <span>{t('api')}</span>
      </div>
    </footer>
  );
}
