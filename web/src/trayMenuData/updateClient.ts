// The update client: one copy per window. Checks and downloads run where they are started (the
// main window); every window with a subscriber mirrors the others' status over a broadcast channel.
import type { ShellStatus } from '../desktopShell/nativeCommands';
import { pageChannels } from '../desktopShell/pageEvents';
import type { UpdateHandle, Updater } from './updater';
import { currentDisplayVersion, idleUpdateStatus, isValidUpdateStatus, toDisplayVersion, type UpdateStatus } from './updateStatus';

export const updateCheckTimeoutMs = 30000;
export const updateDownloadTimeoutMs = 300000;

/** The broadcast channel as the client uses it; `BroadcastChannel` in pages. */
export interface UpdateChannel {
  onmessage: ((event: MessageEvent<unknown>) => void) | null;
  postMessage(message: unknown): void;
  close(): void;
}

export interface UpdateClientDependencies {
  updater: Updater;
  isDesktopHost: () => boolean;
  getShellStatus: () => Promise<Pick<ShellStatus, 'updater'>>;
  /** Opens the named channel; null where the page has none. */
  openChannel?: (name: string) => UpdateChannel | null;
}

export interface UpdateClient {
  checkForUpdates(): Promise<void>;
  downloadAndInstallUpdate(): Promise<void>;
  getUpdateStatus(): UpdateStatus;
  setUpdateStatus(status: UpdateStatus, announce?: boolean): void;
  subscribeUpdateStatus(callback: () => void): () => void;
}

const openBroadcastChannel = (name: string): UpdateChannel | null =>
  typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel(name);

const fieldsOf = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export function createUpdateClient(dependencies: UpdateClientDependencies): UpdateClient {
  const { updater } = dependencies;
  const openChannel = dependencies.openChannel ?? openBroadcastChannel;
  let status: UpdateStatus = idleUpdateStatus;
  let runningCheck: Promise<void> | null = null;
  let runningDownload: Promise<void> | null = null;
  let pendingUpdate: UpdateHandle | null = null;
  const subscribers = new Set<() => void>();
  let channel: UpdateChannel | null = null;

  function setUpdateStatus(next: UpdateStatus, announce = true): void {
    status = next;
    for (const callback of [...subscribers]) callback();
    if (announce && channel) channel.postMessage({ type: 'status', value: next });
  }

  function openStatusChannel(): void {
    let opened: UpdateChannel | null;
    try {
      opened = openChannel(pageChannels.updatesUi);
    } catch {
      opened = null;
    }
    if (!opened) return;
    channel = opened;
    opened.onmessage = (event) => {
      const message = fieldsOf(event.data);
      if (message.type === 'request') opened.postMessage({ type: 'status', value: status });
      else if (message.type === 'status' && isValidUpdateStatus(message.value)) setUpdateStatus(message.value, false);
    };
    opened.postMessage({ type: 'request' });
  }

  function subscribeUpdateStatus(callback: () => void): () => void {
    subscribers.add(callback);
    if (!channel) openStatusChannel();
    return () => {
      subscribers.delete(callback);
      if (subscribers.size === 0 && channel) {
        channel.onmessage = null;
        channel.close();
        channel = null;
      }
    };
  }

  async function runCheck(): Promise<void> {
    try {
      if (!dependencies.isDesktopHost() || (await dependencies.getShellStatus()).updater !== 'ready') {
        setUpdateStatus({ phase: 'unpublished' });
        return;
      }
      const offered = await updater.check(updateCheckTimeoutMs);
      const previous = pendingUpdate;
      pendingUpdate = null;
      if (previous) await previous.release();
      if (!offered) {
        setUpdateStatus({ phase: 'current', version: currentDisplayVersion });
        return;
      }
      const version = toDisplayVersion(offered.version);
      if (version === null) {
        await offered.release();
        setUpdateStatus({ phase: 'error' });
        return;
      }
      pendingUpdate = offered;
      setUpdateStatus({ phase: 'available', version });
    } catch {
      setUpdateStatus({ phase: 'error' });
    }
  }

  function checkForUpdates(): Promise<void> {
    if (runningDownload) return runningDownload;
    if (runningCheck) return runningCheck;
    setUpdateStatus({ phase: 'checking' });
    const check = runCheck().finally(() => {
      if (runningCheck === check) runningCheck = null;
    });
    runningCheck = check;
    return check;
  }

  async function runDownload(handle: UpdateHandle, version: string | undefined): Promise<void> {
    let received = 0;
    let total: number | undefined;
    try {
      await handle.download((event) => {
        if (event.event === 'Started') total = event.data.contentLength;
        else if (event.event === 'Progress') {
          received += event.data.chunkLength;
          const progress = total ? Math.min(99, Math.floor((received / total) * 100)) : undefined;
          setUpdateStatus(progress === undefined ? { phase: 'downloading', version } : { phase: 'downloading', version, progress });
        }
      }, updateDownloadTimeoutMs);
      setUpdateStatus({ phase: 'installing', version });
      await handle.install();
      setUpdateStatus({ phase: 'current', version });
    } catch {
      setUpdateStatus({ phase: 'error', version });
    } finally {
      if (pendingUpdate === handle) pendingUpdate = null;
      await handle.release().catch(() => undefined);
    }
  }

  function downloadAndInstallUpdate(): Promise<void> {
    if (runningDownload) return runningDownload;
    const handle = pendingUpdate;
    if (!handle) return checkForUpdates();
    const version = toDisplayVersion(handle.version) ?? undefined;
    setUpdateStatus({ phase: 'downloading', version, progress: 0 });
    const download = runDownload(handle, version).finally(() => {
      if (runningDownload === download) runningDownload = null;
    });
    runningDownload = download;
    return download;
  }

  return {
    checkForUpdates,
    downloadAndInstallUpdate,
    getUpdateStatus: () => status,
    setUpdateStatus,
    subscribeUpdateStatus,
  };
}
