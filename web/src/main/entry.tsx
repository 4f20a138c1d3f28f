import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createQueryClient } from '../design-shell';
import { LanguageProvider } from '../desktopShell';
import { AppRoot } from './AppRoot';
import './main.css';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={createQueryClient()}>
        <LanguageProvider>
          <AppRoot />
        </LanguageProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
}

