// The quick chat window, opened from the sidebar or by its command; the sidebar hints at it until
// the user has opened it once.
import { useCallback, useState } from 'react';
import { readLocalStorage, writeLocalStorage } from '../desktopShell';
import { openChatWindow } from '../design-shell/chat/panel/chatWindowLinks';

export const quickChatDiscoveredStorageKey = 'quillarby.designShell.quickChatDiscovered';

export function useQuickChat(): { showQuickChatHint: boolean; quickChat: () => Promise<void> } {
  const [showQuickChatHint, setShowQuickChatHint] = useState(() => readLocalStorage(quickChatDiscoveredStorageKey) !== 'true');

  const quickChat = useCallback(async () => {
    // A failure inside the host is toasted by `openChatWindow`.
    if (!(await openChatWindow())) return;
    setShowQuickChatHint(false);
    writeLocalStorage(quickChatDiscoveredStorageKey, 'true');
  }, []);

  return { showQuickChatHint, quickChat };
}
