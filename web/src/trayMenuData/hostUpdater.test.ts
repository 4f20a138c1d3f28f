import { afterEach, describe, expect, it } from 'vitest';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import { hostUpdater, readDownloadEvent } from './hostUpdater';
import type { UpdateDownloadEvent } from './updater';

let uninstall: () => void = () => {};
afterEach(() => uninstall());

describe('host updater', () => {
  it('checks with the time-out, downloads with events on its own channel, installs and releases by handle', async () => {
    const bridge = createFakeHostBridge({
      'plugin:updater|check': () => ({ rid: 7, version: '0.1.8-beta.2' }),
      'plugin:updater|download': (args) => {
        const channel = String(args?.onEvent);
        bridge.emit(channel, { event: 'Started', data: { contentLength: 10 } });
        bridge.emit(channel, { event: 'Progress', data: { chunkLength: 4 } });
        return null;
      },
      'plugin:updater|install': () => null,
      'plugin:resources|close': () => null,
    });
    uninstall = installFakeHostBridge(bridge);
    const handle = await hostUpdater.check(30000);
    expect(handle?.version).toBe('0.1.8-beta.2');
    const events: UpdateDownloadEvent[] = [];
    await handle?.download((event) => events.push(event), 300000);
    await handle?.install();
    await handle?.release();
    expect(events).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
    ]);
    const [check, download, install, release] = bridge.calls;
    expect(check?.args).toEqual({ timeout: 30000 });
    expect(download?.args).toMatchObject({ rid: 7, timeout: 300000 });
    expect(bridge.listenerCount(String(download?.args?.onEvent))).toBe(0);
    expect([install?.args, release?.args]).toEqual([{ rid: 7 }, { rid: 7 }]);
  });

  it.each<[string, unknown]>([
    ['no release', null],
    ['an unreadable release', { version: '0.1.8-beta.2' }],
  ])('answers a check with %s', async (_, answer) => {
    uninstall = installFakeHostBridge(createFakeHostBridge({ 'plugin:updater|check': () => answer }));
    if (answer === null) await expect(hostUpdater.check(1000)).resolves.toBeNull();
    else await expect(hostUpdater.check(1000)).rejects.toThrow('unreadable');
  });

  it('fails when the host has no updater', async () => {
    uninstall = installFakeHostBridge(createFakeHostBridge({}));
    await expect(hostUpdater.check(1000)).rejects.toMatch('unknown command');
  });

  it.each<[unknown, UpdateDownloadEvent]>([
    [{ event: 'Started', data: { contentLength: 12 } }, { event: 'Started', data: { contentLength: 12 } }],
    [{ event: 'Started', data: { contentLength: null } }, { event: 'Started', data: {} }],
    [{ event: 'Started' }, { event: 'Started', data: {} }],
    [{ event: 'Progress', data: { chunkLength: 3 } }, { event: 'Progress', data: { chunkLength: 3 } }],
    [{ event: 'Progress', data: { chunkLength: '3' } }, { event: 'Finished' }],
    [{ event: 'Progress', data: { chunkLength: -3 } }, { event: 'Finished' }],
    ['Progress', { event: 'Finished' }],
  ])('reads the download step %j', (payload, expected) => {
    expect(readDownloadEvent(payload)).toEqual(expected);
  });
});
