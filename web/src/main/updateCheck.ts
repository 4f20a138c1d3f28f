// The main window's update actions: the check (skipped while update work is busy) and the
// download of a found update. Their outcome shows in the update status, never as an error here.
import { checkForUpdates, downloadAndInstallUpdate, isUpdateBusy, type UpdateStatus } from '../trayMenuData';

/** Runs a check unless update work is busy; `beforeCheck` runs only when the check starts. */
export function runUpdateCheck(status: UpdateStatus, beforeCheck: () => void = () => {}): void {
  if (isUpdateBusy(status)) return;
  beforeCheck();
  void checkForUpdates();
}

export function runUpdateInstall(): void {
  void downloadAndInstallUpdate();
}
