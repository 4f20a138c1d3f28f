// Asks the main window to show the tools module, from any page.
import { emitToWindowByLabel } from './currentWindow';
import { isDesktopHost } from './hostBridge';
import { crossWindowMessage, crossWindowRequests } from './pageEvents';
export const mainWindowUnavailableMessage = 'Main window unavailable';

/**
 * Inside the desktop host: the event to the window "main", which is brought forward. In a plain
 * browser: a same-origin message to the page that opened this one.
 */
export async function openToolsInMainWindow(): Promise<void> {
  if (!isDesktopHost()) {
    const opener = window.opener as Window | null;
    if (!opener) throw new Error(mainWindowUnavailableMessage);
    opener.postMessage(crossWindowMessage(crossWindowRequests.openTools, {}), window.location.origin);
    opener.focus();
    return;
  }
  if (!(await emitToWindowByLabel('main', crossWindowRequests.openTools, {}))) throw new Error(mainWindowUnavailableMessage);
}
