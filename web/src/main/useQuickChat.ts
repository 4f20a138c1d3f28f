// The quick chat window, opened from the sidebar or by its command; the sidebar hints at it until
// the user has opened it once.
import { useCallback, useState } from 'react';
import { openChatWindowCommand, readLocalStorage, writeLocalStorage } from '../desktopShell';

export const quickChatDiscoveredStorageKey = 'quillarby.designShell.quickChatDiscovered';

export function useQuickChat(): { showQuickChatHint: boolean; quickChat: () => Promise<void> } {
  const [showQuickChatHint, setShowQuickChatHint] = useState(() => readLocalStorage(quickChatDiscoveredStorageKey) !== 'true');

  const quickChat = useCallback(async () => {
    try {
      await openChatWindowCommand();
      setShowQuickChatHint(false);
      writeLocalStorage(quickChatDiscoveredStorageKey, 'true');
    } catch {
      // Outside the desktop host there is no chat window to open.
    }
  }, []);

  return { showQuickChatHint, quickChat };
}
