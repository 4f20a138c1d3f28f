import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppFrame, PageProviders, PreferencesCommandProvider, useFollowedAppearance } from '../design-shell';
import { isDesktopHost } from '../desktopShell';

function ChatWindow() {
  const appearance = useFollowedAppearance();
  return (
    <AppFrame appearance={appearance}>
      <PreferencesCommandProvider activeModule="chat" preferencesOpen={false}>
        <main className="qb-chat-window" data-host={isDesktopHost() ? 'desktop' : 'browser'} />
      </PreferencesCommandProvider>
    </AppFrame>
  );
}

const root = document.getElementById('chat-root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageProviders>
        <ChatWindow />
      </PageProviders>
    </StrictMode>,
  );
}
