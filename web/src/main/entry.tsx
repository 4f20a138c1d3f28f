import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppFrame, Icon, useAppliedAppearance } from '../design-shell';
import { isDesktopHost, LanguageProvider, useLang } from '../desktopShell';
import { trayRecentStorageKey } from '../trayMenuData';
import './main.css';

const primaryNavigation = [
  ['sounds', 'soundBars'],
  ['projects', 'projectGrid'],
  ['plugins', 'wave'],
  ['tools', 'tools'],
] as const;

function Workbench() {
  const { t } = useLang();
  const appearance = useAppliedAppearance();
  return (
    <AppFrame appearance={appearance}>
      <header className="ds-titlebar">
        <div className="ds-titlebar-left" />
        <div className="ds-titlebar-drag" />
        <div className="ds-titlebar-right" />
      </header>
      <div className="ds-workbench">
        <aside className="ds-sidebar" aria-label="Main navigation">
          <div className="ds-brand-row">
            <span className="ds-brand-word">Quillarby</span>
          </div>
          <nav className="ds-primary-nav">
            {primaryNavigation.map(([key, icon], index) => (
              <button key={key} type="button" className={index === 0 ? 'active' : undefined}>
                <Icon name={icon} />
                <span>{t(key)}</span>
              </button>
            ))}
          </nav>
        </aside>
        <main className="qb-workbench" data-host={isDesktopHost() ? 'desktop' : 'browser'} data-tray-key={trayRecentStorageKey}>
          <h1>{t('prefs')}</h1>
        </main>
      </div>
    </AppFrame>
  );
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <LanguageProvider>
        <Workbench />
      </LanguageProvider>
    </StrictMode>,
  );
}

/** Loaded on demand: the preferences panel and the UCS table. */
export const loadPreferencesPanel = () => import('../index/PreferencesPanel');
export const loadUcsTable = () => import('../ucs_v8_2_1');
