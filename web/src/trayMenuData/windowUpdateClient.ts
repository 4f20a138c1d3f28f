// This window's copy of the update client, over the desktop host's updater.
import { isDesktopHost } from '../desktopShell/hostBridge';
import { getShellStatus } from '../desktopShell/nativeCommands';
import { hostUpdater } from './hostUpdater';
import { createUpdateClient } from './updateClient';

const client = createUpdateClient({ updater: hostUpdater, isDesktopHost, getShellStatus });

export const checkForUpdates = (): Promise<void> => client.checkForUpdates();
export const downloadAndInstallUpdate = (): Promise<void> => client.downloadAndInstallUpdate();
export const subscribeUpdateStatus = (callback: () => void): (() => void) => client.subscribeUpdateStatus(callback);
export const getUpdateStatus = client.getUpdateStatus;
