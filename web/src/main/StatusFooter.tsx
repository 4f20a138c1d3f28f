import type { Ref } from 'react';
import { useLang } from '../desktopShell';
import type { SidecarHealthState } from './sidecarHealthMonitor';

export interface StatusFooterProps {
  health: SidecarHealthState;
  /** Receives the background-task area, where background jobs place their indicators. */
  tasksAreaRef?: Ref<HTMLDivElement>;
}

/** The Bridge and API dots at the foot of the sidebar, and the background tasks below them. */
export function StatusFooter({ health, tasksAreaRef }: StatusFooterProps) {
  const { t, lang } = useLang();
  return (
    <footer className="ds-runtime-status">
      <div className="ds-runtime-health">
        <span className={`ds-runtime-dot ${health.bridge}`} title={`Bridge: ${health.bridgeStatus}`} data-light="bridge" />
        <span>{t('bridge')}</span>
        <span className={`ds-runtime-dot ${health.api}`} title={`API: ${health.apiStatus}`} data-light="api" />
        <span>{t('api')}</span>
      </div>
      <div className="ds-runtime-tasks" role="group" aria-label={lang === 'zh' ? '后台任务' : 'Background tasks'} ref={tasksAreaRef} />
    </footer>
  );
}
