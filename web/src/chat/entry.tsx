import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PageProviders } from '../design-shell';
import { ChatWindowApp } from './ChatWindowApp';

const root = document.getElementById('chat-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageProviders>
        <ChatWindowApp />
      </PageProviders>
    </StrictMode>,
  );
}
