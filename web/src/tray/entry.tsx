import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { isDesktopHost } from '../desktopShell';
import { trayRecentStorageKey } from '../trayMenuData';
import './tray.css';

function TrayMenu() {
  return <nav className="qb-tray" data-host={isDesktopHost() ? 'desktop' : 'browser'} data-recent-key={trayRecentStorageKey} />;
}

const root = document.getElementById('tray-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <TrayMenu />
    </StrictMode>,
  );
}
