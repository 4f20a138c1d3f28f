import type { ReactNode } from 'react';
import { useLang } from '../desktopShell';
import type { SidecarHealthState } from './sidecarHealthMonitor';

export interface StatusFooterProps {
  health: SidecarHealthState;
  /** The import line, while imports run or wait (empty: none). */
  backgroundTasks?: ReactNode;
  /** Receives the background-task area, where other background jobs place their indicators. */
  tasksAreaRef?: (element: HTMLElement | null) => void;
}

/** The Bridge and API dots at the foot of the sidebar, and the background tasks below them. */
export function StatusFooter({ health, backgroundTasks, tasksAreaRef }: StatusFooterProps) {
  const { t, lang } = useLang();
  return (
    <footer className="ds-runtime-status">
      <div className="ds-runtime-health">
        <span className={`ds-runtime-dot ${health.bridge}`} title={`Bridge: ${health.bridgeStatus}`} data-light="bridge" />
        <span>{t('bridge')}</span>
        <span className={`ds-runtime-dot ${health.api}`} title={`API: ${health.apiStatus}`} data-light="api" />
        <span>{t('api')}</span>
      </div>
      <div className="ds-runtime-tasks" role="group" aria-label={lang === 'zh' ? '后台任务' : 'Background tasks'}>
        {backgroundTasks}
        <div className="ds-runtime-task-slot" ref={tasksAreaRef} />
      </div>
    </footer>
  );
}
