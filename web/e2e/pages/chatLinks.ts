// Test-only page: the two functions by which the main window and the chat window reach each other,
// as `window.chatLinksProbe`, each answering `{ ok, value }` or `{ ok: false, error }`.
import { addToChatInMainWindow, openChatWindow } from '../../src/design-shell/chat/panel/chatWindowLinks';

const outcome = async (run: () => Promise<unknown>) => {
  try {
    return { ok: true, value: (await run()) ?? null };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
};

Object.assign(window, {
  chatLinksProbe: {
    openChatWindow: () => outcome(openChatWindow),
    addToChatInMainWindow: (chatId: number) => outcome(() => addToChatInMainWindow(chatId)),
  },
});
