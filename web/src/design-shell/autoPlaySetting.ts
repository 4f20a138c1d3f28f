// Whether selecting a sound row starts its preview; stored per user, announced to the page.
import { emitPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

export const autoPlayStorageKey = 'quillarby.designShell.autoPlay';

/** "false" turns it off; anything else (nothing stored, unreadable storage) leaves it on. */
export function getAutoPlay(): boolean {
  return readLocalStorage(autoPlayStorageKey) !== 'false';
}

export function setAutoPlay(enabled: boolean): void {
  writeLocalStorage(autoPlayStorageKey, enabled ? 'true' : 'false');
  emitPageEvent(pageEvents.autoPlayChanged, { enabled });
}
