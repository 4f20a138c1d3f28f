/** Storage key of the tray's recent list. */
export const trayRecentStorageKey = 'quillarby.tray.recent.v1';
