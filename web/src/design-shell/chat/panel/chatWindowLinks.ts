// How the main window and the chat window reach each other: opening the chat window (the host's
// command, or a browser pop-up) and asking the main window to show a chat.
import { emitToWindowByLabel } from '../../../desktopShell/currentWindow';
import { isDesktopHost } from '../../../desktopShell/hostBridge';
import { openChatWindowCommand } from '../../../desktopShell/nativeCommands';
import { crossWindowMessage, crossWindowRequests, emitPageEvent, pageEvents } from '../../../desktopShell/pageEvents';

export const chatWindowErrorPrefix = 'Unable to open Quillarby Chat: ';
export const mainWindowUnavailableText = 'The main Quillarby window is unavailable.';

const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** The toast text for a failed open; a message that already names the failure is shown once. */
export const chatWindowErrorText = (error: unknown): string => {
  const message = errorMessage(error);
  return message.startsWith(chatWindowErrorPrefix) ? message : chatWindowErrorPrefix + message;
};

/** Resolves whether the chat window was opened; a failure inside the host is toasted. */
export async function openChatWindow(): Promise<boolean> {
  if (isDesktopHost()) {
    try {
      await openChatWindowCommand();
      return true;
    } catch (error) {
      emitPageEvent(pageEvents.toast, { message: chatWindowErrorText(error) });
      return false;
    }
  }
  return window.open('chat.html', 'chat', 'popup,width=1040,height=760') !== null;
}

/** Shows the chat in the main window; throws when there is no main window to ask. */
export async function addToChatInMainWindow(chatId: number): Promise<void> {
  if (!Number.isFinite(chatId) || chatId <= 0) return;
  if (isDesktopHost()) {
    if (!(await emitToWindowByLabel('main', crossWindowRequests.addToChat, { chatId }))) throw new Error(mainWindowUnavailableText);
    return;
  }
  const opener = window.opener as Window | null;
  if (!opener) throw new Error(mainWindowUnavailableText);
  opener.postMessage(crossWindowMessage(crossWindowRequests.addToChat, { chatId }), window.location.origin);
  opener.focus();
}
