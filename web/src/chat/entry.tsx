import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppFrame } from '../design-shell';
import { isDesktopHost } from '../desktopShell';

function ChatWindow() {
  return (
    <AppFrame>
      <main className="qb-chat-window" data-host={isDesktopHost() ? 'desktop' : 'browser'} />
    </AppFrame>
  );
}

const root = document.getElementById('chat-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ChatWindow />
    </StrictMode>,
  );
}
