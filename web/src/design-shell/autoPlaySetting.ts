// Whether selecting a sound row starts its preview; stored per user, announced to the page.
import { readLocalStorage, writeLocalStorage } from '../desktopShell/webStorage';

export const autoPlayStorageKey = 'quillarby.designShell.autoPlay';
export const autoPlayChangedEventName = 'quillarby:auto-play-changed';

/** "false" turns it off; anything else (nothing stored, unreadable storage) leaves it on. */
export function getAutoPlay(): boolean {
  return readLocalStorage(autoPlayStorageKey) !== 'false';
}

export function setAutoPlay(enabled: boolean): void {
  writeLocalStorage(autoPlayStorageKey, enabled ? 'true' : 'false');
  window.dispatchEvent(new CustomEvent(autoPlayChangedEventName, { detail: { enabled } }));
}
