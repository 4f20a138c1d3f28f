import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { LanguageProvider } from '../desktopShell';
import { TrayMenuWindow } from './TrayMenuWindow';
import './tray.css';

// The tray page stays off the shared design system (its script chunk and stylesheet): it has no
// commands, queries or themes, and its window is transparent.
const root = document.getElementById('tray-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <LanguageProvider>
        <TrayMenuWindow />
      </LanguageProvider>
    </StrictMode>,
  );
}
