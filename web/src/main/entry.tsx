import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppFrame } from '../design-shell';
import { isDesktopHost } from '../desktopShell';
import { trayRecentStorageKey } from '../trayMenuData';
import './main.css';

function Workbench() {
  return (
    <AppFrame>
      <main className="qb-workbench" data-host={isDesktopHost() ? 'desktop' : 'browser'} data-tray-key={trayRecentStorageKey}>
        <h1>Quillarby</h1>
      </main>
    </AppFrame>
  );
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Workbench />
    </StrictMode>,
  );
}

/** Loaded on demand: the preferences panel and the UCS table. */
export const loadPreferencesPanel = () => import('../index/PreferencesPanel');
export const loadUcsTable = () => import('../ucs_v8_2_1');
