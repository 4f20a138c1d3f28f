// The chat window's page: the appearance the main window sets, its own sound-database scope, the
// titlebar, the quick chat panel and the toast.
import { useMemo, useState, type CSSProperties } from 'react';
import { accentCssVariables } from '../design-shell/appearance';
import { PreferencesCommandProvider } from '../design-shell/commands/PreferencesCommandProvider';
import { ChatPanel } from '../design-shell/chat/panel/ChatPanel';
import { SoundScopeProvider, readSoundDatabaseScope, type SoundScope } from '../design-shell/sound/soundScope';
import { SuppressNativeContextMenu } from '../design-shell/SuppressNativeContextMenu';
import { Toast } from '../design-shell/Toast';
import { useFollowedAppearance } from '../design-shell/useFollowedAppearance';
import { ChatWindowTitlebar } from './ChatWindowTitlebar';
import { useChatWindowToast } from './useChatWindowToast';

export function ChatWindowApp() {
  const { theme, accent } = useFollowedAppearance();
  const [selectedDatabaseIds, setSelectedDatabaseIds] = useState(readSoundDatabaseScope);
  const scope = useMemo<SoundScope>(() => ({ selectedDatabaseIds, setSelectedDatabaseIds }), [selectedDatabaseIds]);
  const toast = useChatWindowToast();
  const style = accent === null ? undefined : (accentCssVariables(accent) as CSSProperties);
  return (
    <main className="design-shell chat-window-shell" data-theme={theme} style={style}>
      <ChatWindowTitlebar />
      <PreferencesCommandProvider activeModule="chat" preferencesOpen={false}>
        <SoundScopeProvider value={scope}>
          <div className="chat-window-body">
            <ChatPanel variant="quick" />
          </div>
        </SoundScopeProvider>
      </PreferencesCommandProvider>
      {toast !== null && <Toast kind="info">{toast}</Toast>}
      <SuppressNativeContextMenu />
    </main>
  );
}
