import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PageProviders } from '../design-shell';
import { AppRoot } from './AppRoot';
import './main.css';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageProviders>
        <AppRoot />
      </PageProviders>
    </StrictMode>,
  );
}
