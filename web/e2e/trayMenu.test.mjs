// The tray menu page (tray.html) in Chromium against the stand-in sidecar: its pinned and recent
// items come from the stand-in's assets summary, it reports its height, sends the tray action of a
// chosen row, hides on Escape without a tray command, and mirrors the update status of a main page
// (index.html) open beside it. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  distDir,
  eventually,
  installHostShim,
  launchChromium,
  pageOrigin,
  servePages,
  startSidecar,
  switchableEndpoint,
  webDir,
} from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

/** A download the test lets finish: the host's download command waits for `finish()`. */
function heldDownload() {
  let finish = () => {};
  const done = new Promise((resolve) => (finish = resolve));
  return { done, finish };
}

describe('tray menu page in Chromium', { timeout: 180000 }, () => {
  let seedDir;
  let sidecar;
  let browser;
  let host;
  let tray;
  let main;
  let ids;
  const download = heldDownload();

  const get = (path) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } }).then((answer) => answer.json());
  /** POST with a body, PUT without one. */
  const post = (path, body) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      method: body === undefined ? 'PUT' : 'POST',
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).then((answer) => answer.json());

  const trayCalls = (command) => host.calls.filter((call) => call.command === command).map((call) => call.args);
  const trayShot = (name) => tray.locator('nav.tray-menu').screenshot({ path: join(screenshotDir, name) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    seedDir = await mkdtemp(join(tmpdir(), 'quillarby-tray-seed-'));
    const said = (text) => [{ role: 'user', message: text }];
    const seed = {
      chats: [
        { title: 'Door ideas', messages: said('Find a door slam') },
        { title: 'Rain notes', messages: said('Soft rain on a roof') },
        { title: 'Wind study', messages: said('Howling wind') },
        { title: '  Engine hum  ', messages: said('Idle engine') },
        { title: 'Empty chat', messages: [] },
      ],
    };
    await writeFile(join(seedDir, 'chats.json'), JSON.stringify(seed));
    sidecar = await startSidecar({ library: null, args: [`--test-chat-seed=${join(seedDir, 'chats.json')}`] });
    const folder = (await post('/assets/folders', { name: 'Foley' })).folder;
    await post('/assets/playlists', { name: 'Impacts' });
    const chats = (await get('/assets/summary')).chats;
    ids = Object.fromEntries(chats.map((chat) => [chat.title.trim(), chat.id]));
    await post(`/assets/pins/folder/${folder.id}`);
    await post(`/assets/pins/chat/${ids['Door ideas']}`);

    const endpoint = switchableEndpoint(sidecar);
    browser = await launchChromium({ viewport: { width: 1280, height: 800 } });
    host = await installHostShim(browser.context, {
      windowLabelsByPath: { '/tray.html': 'tray-menu' },
      commands: {
        get_sidecar_endpoint: endpoint.handler,
        get_shell_status: () => ({ tray: true, globalShortcut: '', updater: 'ready', singleInstance: true }),
        tray_menu_ready: () => null,
        tray_menu_set_height: () => null,
        tray_menu_action: () => null,
        'plugin:window|hide': () => null,
        'plugin:updater|check': () => ({ rid: 5, version: '0.1.8-beta.1' }),
        'plugin:updater|download': async (args, source) => {
          await host.emit(source.page, args.onEvent, { event: 'Started', data: { contentLength: 1000 } });
          await host.emit(source.page, args.onEvent, { event: 'Progress', data: { chunkLength: 420 } });
          await download.done;
          return null;
        },
        'plugin:updater|install': () => null,
        'plugin:resources|close': () => null,
      },
    });
    await browser.context.addInitScript(() => localStorage.setItem('quillarby.bridgeSetup.dismissed', 'true'));
    await servePages(browser.context, { roots: [distDir] });
    tray = await browser.context.newPage();
    await tray.setViewportSize({ width: 300, height: 520 });
    await tray.goto(`${pageOrigin}/tray.html`);
  });

  after(async () => {
    download.finish();
    await browser?.close();
    await sidecar?.stop();
    if (seedDir) await rm(seedDir, { recursive: true, force: true });
  });

  it('reports ready with its height once the stand-in data is shown', async () => {
    const [ready] = await eventually(() => (trayCalls('tray_menu_ready').length > 0 ? trayCalls('tray_menu_ready') : null), 'the ready report');
    assert.equal(trayCalls('tray_menu_ready').length, 1);
    assert.ok(Number.isInteger(ready.height) && ready.height > 140, `height ${ready.height}`);
    const pinned = await tray.$$eval('.tray-pinned-list .tray-session span', (spans) => spans.map((span) => span.textContent));
    assert.deepEqual(pinned, ['Foley', 'Door ideas']);
    const recent = await tray.$$eval('.tray-section:nth-child(2) .tray-session span', (spans) => spans.map((span) => span.textContent));
    assert.equal(recent.length, 3);
    assert.ok(recent.every((label) => ['Rain notes', 'Wind study', 'Engine hum', 'Impacts'].includes(label)), recent.join());
    assert.equal(await tray.locator('.tray-more').count(), 1);
    assert.equal(await tray.getByText('Empty chat').count(), 0);
  });

  it('opens, reports the height again and shows the expanded recent list', async () => {
    const before = trayCalls('tray_menu_set_height').length;
    await host.emit(tray, 'tray-menu-open');
    await tray.locator('nav.tray-menu.tray-visible').waitFor();
    await eventually(() => trayCalls('tray_menu_set_height').length > before, 'a height report after opening');
    await tray.waitForTimeout(250); // the fade-in animation, for the picture only
    await trayShot('tray-menu.png');
    await tray.locator('.tray-more').click();
    const rows = await tray.$$eval('.tray-list .tray-session span', (spans) => spans.map((span) => span.textContent));
    assert.deepEqual([...rows].sort(), ['Engine hum', 'Impacts', 'Rain notes', 'Wind study']);
    await trayShot('tray-menu-recent.png');
    await tray.getByRole('button', { name: '‹ Recent' }).click();
    assert.equal(await tray.locator('.tray-more').count(), 1);
  });

  it('sends the chosen row as a tray action and records it as recent', async () => {
    await tray.locator('.tray-pinned-list .tray-session', { hasText: 'Door ideas' }).click();
    await eventually(() => trayCalls('tray_menu_action').length === 1, 'the tray action');
    assert.deepEqual(trayCalls('tray_menu_action'), [{ action: 'chat', itemId: String(ids['Door ideas']), itemLabel: 'Door ideas' }]);
    // The page records the row once the command has answered, a moment after the call arrives here.
    const recordedKeys = () =>
      tray.evaluate(() => JSON.parse(localStorage.getItem('quillarby.tray.recent.v1') ?? '[]').map((entry) => `${entry.kind}:${entry.id}`));
    await eventually(async () => (await recordedKeys()).length > 0, 'the recorded row');
    assert.deepEqual(await recordedKeys(), [`chat:${ids['Door ideas']}`]);
    await tray.locator('nav.tray-menu:not(.tray-visible)').waitFor();
  });

  it('hides on Escape without a tray command', async () => {
    await host.emit(tray, 'tray-menu-open');
    await tray.locator('nav.tray-menu.tray-visible').waitFor();
    const before = host.calls.length;
    await tray.keyboard.press('Escape');
    await eventually(() => trayCalls('plugin:window|hide').length === 1, 'the hide call');
    assert.deepEqual(trayCalls('plugin:window|hide'), [{ label: 'tray-menu' }]);
    assert.deepEqual(host.calls.slice(before).filter((call) => call.command.startsWith('tray_menu_action')), []);
    assert.equal(await tray.locator('nav.tray-menu.tray-visible').count(), 0);
  });

  it('mirrors the update status of the main page open beside it', async () => {
    main = await browser.context.newPage();
    await main.goto(`${pageOrigin}/index.html`);
    await main.waitForSelector('#startup-loader', { state: 'detached', timeout: 15000 });
    await host.emit(tray, 'tray-menu-open');
    await main.getByRole('button', { name: 'Open menu' }).click();
    await main.getByRole('menuitem', { name: 'Check for Update', exact: true }).click();
    const status = tray.locator('.tray-update-status');
    await status.getByText('Download and install（0.1.8.01b）').waitFor();
    assert.equal(await status.getAttribute('class'), 'tray-row tray-update-status is-available');
    await trayShot('tray-menu-update-available.png');

    await main.getByRole('button', { name: 'Open menu' }).click();
    await main.locator('.ds-update-menu-status').click();
    await status.getByText('Downloading（0.1.8.01b） 42%').waitFor();
    assert.equal(await tray.getByRole('button', { name: 'Check for Update', exact: true }).isDisabled(), true);
    await trayShot('tray-menu-update-downloading.png');
    download.finish();
    await status.getByText('You are up to date · 0.1.8.01b').waitFor();
    // The handle is released after the final status is set.
    await eventually(() => trayCalls('plugin:resources|close').length > 0, 'the release of the update handle');
    assert.deepEqual(trayCalls('plugin:resources|close'), [{ rid: 5 }]);
  });

  it('reads in Chinese', async () => {
    await tray.evaluate(() => localStorage.setItem('quillarby.designShell.lang', 'zh'));
    await tray.reload();
    await host.emit(tray, 'tray-menu-open');
    await tray.getByRole('navigation', { name: 'Quillarby 托盘菜单' }).waitFor();
    await tray.getByRole('heading', { name: '置顶' }).waitFor();
    await tray.getByText('当前已是最新版本 · 0.1.8.01b').waitFor();
    await tray.waitForTimeout(250);
    await trayShot('tray-menu-zh.png');
    await tray.evaluate(() => localStorage.removeItem('quillarby.designShell.lang'));
  });
});
