import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { isDesktopHost, LanguageProvider } from '../desktopShell';
import { trayRecentStorageKey } from '../trayMenuData';
import './tray.css';

function TrayMenu() {
  return <nav className="qb-tray" data-host={isDesktopHost() ? 'desktop' : 'browser'} data-recent-key={trayRecentStorageKey} />;
}

// The tray page stays off the shared design system (its script chunk and stylesheet): it has no
// commands, queries or themes, and its window is transparent.
const root = document.getElementById('tray-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <LanguageProvider>
        <TrayMenu />
      </LanguageProvider>
    </StrictMode>,
  );
}
