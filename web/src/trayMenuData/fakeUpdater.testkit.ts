// A scripted updater for the update client's tests: every check and download waits until the test
// settles it, and every handle records its release.
import type { UpdateDownloadEvent, UpdateHandle, Updater } from './updater';

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export interface FakeHandle extends UpdateHandle {
  released: number;
  /** Sends a download event to the running download. */
  emit(event: UpdateDownloadEvent): void;
  finishDownload(): void;
  failDownload(reason?: unknown): void;
  installFails: boolean;
  releaseFails: boolean;
}

export function fakeHandle(version: string): FakeHandle {
  let download = deferred<void>();
  let listener: ((event: UpdateDownloadEvent) => void) | null = null;
  const handle: FakeHandle = {
    version,
    released: 0,
    installFails: false,
    releaseFails: false,
    download(onEvent) {
      listener = onEvent;
      download = deferred<void>();
      return download.promise;
    },
    async install() {
      if (handle.installFails) throw new Error('install failed');
    },
    async release() {
      handle.released += 1;
      if (handle.releaseFails) throw new Error('release failed');
    },
    emit: (event) => listener?.(event),
    finishDownload: () => download.resolve(),
    failDownload: (reason = new Error('network')) => download.reject(reason),
  };
  return handle;
}

export interface FakeUpdater extends Updater {
  checks: number;
  /** Answers the running check. */
  offer(handle: UpdateHandle | null): void;
  failCheck(reason?: unknown): void;
}

export function fakeUpdater(): FakeUpdater {
  let running = deferred<UpdateHandle | null>();
  const updater: FakeUpdater = {
    checks: 0,
    check() {
      updater.checks += 1;
      running = deferred();
      return running.promise;
    },
    offer: (handle) => running.resolve(handle),
    failCheck: (reason = new Error('offline')) => running.reject(reason),
  };
  return updater;
}
