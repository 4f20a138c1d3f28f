// The host a chat pane works with. Only REAPER is offered: any stored value reads as REAPER.
import { readLocalStorage, writeLocalStorage } from '../../../desktopShell/webStorage';

export const reaperHostId = 'com.cockos.reaper';
export const desktopHostProductId = 'com.quillarby.desktop';

export const chatHostStorageKey = (paneId: string): string => `quillarby.chatPane.host.${paneId}`;

/** The stored host of the pane; anything but REAPER (or nothing) reads as REAPER. */
export function readChatHost(paneId: string): string {
  const stored = readLocalStorage(chatHostStorageKey(paneId));
  return stored === reaperHostId ? stored : reaperHostId;
}

export function writeChatHost(paneId: string, hostId: string): void {
  writeLocalStorage(chatHostStorageKey(paneId), hostId === reaperHostId ? hostId : reaperHostId);
}
