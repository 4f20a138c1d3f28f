import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHandle, fakeUpdater } from './fakeUpdater.testkit';
import { createUpdateClient, type UpdateClient, type UpdateClientDependencies } from './updateClient';
import type { UpdateStatus } from './updateStatus';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const clients: UpdateClient[] = [];
const unsubscribers: Array<() => void> = [];

afterEach(() => {
  unsubscribers.splice(0).forEach((stop) => stop());
  clients.length = 0;
});

function setup(overrides: Partial<UpdateClientDependencies> = {}) {
  const updater = fakeUpdater();
  const client = createUpdateClient({
    updater,
    isDesktopHost: () => true,
    getShellStatus: async () => ({ updater: 'ready' }),
    openChannel: () => null,
    ...overrides,
  });
  const seen: UpdateStatus[] = [];
  unsubscribers.push(client.subscribeUpdateStatus(() => seen.push(client.getUpdateStatus())));
  clients.push(client);
  return { updater, client, seen };
}

/** A client whose last check found `version` and kept it pending. */
async function withPendingUpdate(version = '0.1.8-beta.1') {
  const context = setup();
  const handle = fakeHandle(version);
  const check = context.client.checkForUpdates();
  await settle();
  context.updater.offer(handle);
  await check;
  return { ...context, handle };
}

describe('update check', () => {
  it.each([
    ['outside the desktop host', { isDesktopHost: () => false }],
    ['with the updater not ready', { getShellStatus: async () => ({ updater: 'endpoints disabled' }) }],
  ])('ends %s in "unpublished" without calling the updater', async (_, overrides) => {
    const { client, updater, seen } = setup(overrides);
    await client.checkForUpdates();
    expect(seen).toEqual([{ phase: 'checking' }, { phase: 'unpublished' }]);
    expect(updater.checks).toBe(0);
  });

  it('reports "current" with the build version when nothing is offered', async () => {
    const { client, updater, seen } = setup();
    const check = client.checkForUpdates();
    await settle();
    updater.offer(null);
    await check;
    expect(seen).toEqual([{ phase: 'checking' }, { phase: 'current', version: '0.1.7.02b' }]);
  });

  it('keeps an offered beta pending and releases the previous one on the next answer', async () => {
    const { client, updater, handle, seen } = await withPendingUpdate();
    expect(seen.at(-1)).toEqual({ phase: 'available', version: '0.1.8.01b' });
    const check = client.checkForUpdates();
    await settle();
    expect(handle.released).toBe(0);
    updater.offer(null);
    await check;
    expect(handle.released).toBe(1);
  });

  it.each(['0.1.8-beta.03', '0.1.8-beta.4294967296', '0.1.8'])('ends in "error" and releases the handle of %s', async (version) => {
    const { client, updater, seen } = setup();
    const handle = fakeHandle(version);
    const check = client.checkForUpdates();
    await settle();
    updater.offer(handle);
    await check;
    expect(seen.at(-1)).toEqual({ phase: 'error' });
    expect(handle.released).toBe(1);
    // Nothing is pending: a download request becomes a check.
    void client.downloadAndInstallUpdate();
    expect(client.getUpdateStatus()).toEqual({ phase: 'checking' });
  });

  it('keeps the pending update after a failed check', async () => {
    const { client, updater, handle } = await withPendingUpdate();
    const check = client.checkForUpdates();
    await settle();
    updater.failCheck();
    await expect(check).resolves.toBeUndefined();
    expect(client.getUpdateStatus()).toEqual({ phase: 'error' });
    expect(handle.released).toBe(0);
    void client.downloadAndInstallUpdate();
    expect(client.getUpdateStatus()).toEqual({ phase: 'downloading', version: '0.1.8.01b', progress: 0 });
  });

  it('ends in "error" when the shell status cannot be read', async () => {
    const { client, updater } = setup({ getShellStatus: () => Promise.reject(new Error('no host')) });
    await client.checkForUpdates();
    expect(client.getUpdateStatus()).toEqual({ phase: 'error' });
    expect(updater.checks).toBe(0);
  });
});

describe('joins', () => {
  it('runs one check for two calls at once', async () => {
    const { client, updater } = setup();
    const first = client.checkForUpdates();
    const second = client.checkForUpdates();
    expect(second).toBe(first);
    await settle();
    updater.offer(null);
    await first;
    expect(updater.checks).toBe(1);
  });

  it('answers a check or a download request during a download with the download', async () => {
    const { client, updater, handle } = await withPendingUpdate();
    const download = client.downloadAndInstallUpdate();
    expect(client.checkForUpdates()).toBe(download);
    expect(client.downloadAndInstallUpdate()).toBe(download);
    handle.finishDownload();
    await download;
    expect(updater.checks).toBe(1);
  });

  it('starts a check when asked to download with nothing pending', async () => {
    const { client, updater } = setup();
    const run = client.downloadAndInstallUpdate();
    expect(client.getUpdateStatus()).toEqual({ phase: 'checking' });
    await settle();
    updater.offer(null);
    await run;
    expect(client.getUpdateStatus()).toEqual({ phase: 'current', version: '0.1.7.02b' });
  });
});

describe('download and install', () => {
  it('reports progress from the chunks of a known size, never 100, then installs', async () => {
    const { client, handle, seen } = await withPendingUpdate();
    seen.length = 0;
    const download = client.downloadAndInstallUpdate();
    handle.emit({ event: 'Started', data: { contentLength: 1000 } });
    handle.emit({ event: 'Progress', data: { chunkLength: 5 } });
    handle.emit({ event: 'Progress', data: { chunkLength: 495 } });
    handle.emit({ event: 'Progress', data: { chunkLength: 499 } });
    handle.emit({ event: 'Progress', data: { chunkLength: 1 } });
    handle.emit({ event: 'Finished' });
    handle.finishDownload();
    await download;
    const version = '0.1.8.01b';
    expect(seen).toEqual([
      { phase: 'downloading', version, progress: 0 },
      { phase: 'downloading', version, progress: 0 },
      { phase: 'downloading', version, progress: 50 },
      { phase: 'downloading', version, progress: 99 },
      { phase: 'downloading', version, progress: 99 },
      { phase: 'installing', version },
      { phase: 'current', version },
    ]);
    expect(handle.released).toBe(1);
    // The installed update is no longer pending.
    void client.downloadAndInstallUpdate();
    expect(client.getUpdateStatus()).toEqual({ phase: 'checking' });
  });

  it.each([
    ['an unknown size', { event: 'Started', data: {} }],
    ['a size of 0', { event: 'Started', data: { contentLength: 0 } }],
  ] as const)('shows 0% until the first chunk and no percentage afterwards with %s', async (_, started) => {
    const { client, handle, seen } = await withPendingUpdate();
    seen.length = 0;
    const download = client.downloadAndInstallUpdate();
    handle.emit(started);
    handle.emit({ event: 'Progress', data: { chunkLength: 10 } });
    expect(seen.map((status) => status.progress)).toEqual([0, undefined]);
    expect('progress' in (seen[1] ?? {})).toBe(false);
    handle.finishDownload();
    await download;
  });

  it.each([
    ['download', (handle: ReturnType<typeof fakeHandle>) => handle.failDownload()],
    ['install', (handle: ReturnType<typeof fakeHandle>) => ((handle.installFails = true), handle.finishDownload())],
  ])('ends a failed %s in "error" with the version and releases the handle, ignoring a failed release', async (_, fail) => {
    const { client, handle } = await withPendingUpdate();
    handle.releaseFails = true;
    const download = client.downloadAndInstallUpdate();
    fail(handle);
    await expect(download).resolves.toBeUndefined();
    expect(client.getUpdateStatus()).toEqual({ phase: 'error', version: '0.1.8.01b' });
    expect(handle.released).toBe(1);
  });
});

describe('status shared between windows', () => {
  /** A client on the page's real broadcast channel. */
  const windowClient = () => {
    const client = createUpdateClient({ updater: fakeUpdater(), isDesktopHost: () => false, getShellStatus: async () => ({ updater: 'ready' }) });
    clients.push(client);
    return client;
  };
  const subscribe = (client: UpdateClient) => {
    const stop = client.subscribeUpdateStatus(() => {});
    unsubscribers.push(stop);
    return stop;
  };

  it('adopts the status of a window already subscribed when it first subscribes', async () => {
    const main = windowClient();
    subscribe(main);
    main.setUpdateStatus({ phase: 'available', version: '0.1.8.01b' });
    const tray = windowClient();
    expect(tray.getUpdateStatus()).toEqual({ phase: 'idle' });
    subscribe(tray);
    await vi.waitFor(() => expect(tray.getUpdateStatus()).toEqual({ phase: 'available', version: '0.1.8.01b' }));
    main.setUpdateStatus({ phase: 'downloading', version: '0.1.8.01b', progress: 42 });
    await vi.waitFor(() => expect(tray.getUpdateStatus()).toEqual({ phase: 'downloading', version: '0.1.8.01b', progress: 42 }));
  });

  it.each<[string, unknown]>([
    ['an unknown phase', { type: 'status', value: { phase: 'paused' } }],
    ['a progress of 101', { type: 'status', value: { phase: 'downloading', version: '0.1.8.01b', progress: 101 } }],
    ['a null version', { type: 'status', value: { phase: 'current', version: null } }],
    ['an unknown message', { type: 'reset', value: { phase: 'error' } }],
  ])('ignores a status with %s', async (_, message) => {
    const tray = windowClient();
    const seen: UpdateStatus[] = [];
    unsubscribers.push(tray.subscribeUpdateStatus(() => seen.push(tray.getUpdateStatus())));
    const raw = new BroadcastChannel('quillarby:updates-ui');
    raw.postMessage(message);
    raw.postMessage({ type: 'status', value: { phase: 'current', version: '0.1.7.02b' } });
    await vi.waitFor(() => expect(tray.getUpdateStatus()).toEqual({ phase: 'current', version: '0.1.7.02b' }));
    raw.close();
    expect(seen).toEqual([{ phase: 'current', version: '0.1.7.02b' }]);
  });

  it('stops posting and answering once the last subscriber has left', async () => {
    const main = windowClient();
    const stop = subscribe(main);
    stop();
    const heard: unknown[] = [];
    const raw = new BroadcastChannel('quillarby:updates-ui');
    raw.onmessage = (event: MessageEvent<unknown>) => heard.push(event.data);
    main.setUpdateStatus({ phase: 'error' });
    const probe = new BroadcastChannel('quillarby:updates-ui');
    probe.postMessage({ type: 'request' });
    await settle();
    await settle();
    probe.close();
    raw.close();
    expect(heard).toEqual([{ type: 'request' }]);
  });

  it('two copies of the module mirror each other through the channel', async () => {
    vi.resetModules();
    const first = await import('./windowUpdateClient');
    vi.resetModules();
    const second = await import('./windowUpdateClient');
    expect(first.getUpdateStatus).not.toBe(second.getUpdateStatus);
    unsubscribers.push(first.subscribeUpdateStatus(() => {}), second.subscribeUpdateStatus(() => {}));
    // Outside the desktop host a check ends in "unpublished".
    await first.checkForUpdates();
    await vi.waitFor(() => expect(second.getUpdateStatus()).toEqual({ phase: 'unpublished' }));
  });
});
