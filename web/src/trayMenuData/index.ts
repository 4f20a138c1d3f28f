// The data behind the tray menu, shared with the main page: the recent and pinned lists, and the
// update client whose status every window mirrors.
export { readTrayRecent, recordTrayRecent, trayItemKey, trayRecentStorageKey, type TrayItemKind, type TrayRecentEntry } from './trayRecent';
export { buildTrayLists, trayModuleIds, type TrayLists, type TrayMenuItem } from './trayLists';
export {
  isUpdateBusy,
  isValidUpdateStatus,
  toDisplayVersion,
  type UpdatePhase,
  type UpdateStatus,
} from './updateStatus';
export { formatUpdateStatus, type UpdateTextLang } from './formatUpdateStatus';
export type { UpdateDownloadEvent, UpdateHandle, Updater } from './updater';
export { checkForUpdates, downloadAndInstallUpdate } from './windowUpdateClient';
export { useUpdateStatus } from './useUpdateStatus';
