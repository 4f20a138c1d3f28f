// The plug-ins module of the shipped main page against the stand-in sidecar with the committed
// catalogue folder: browsing and filtering, pictures, folders by mouse, pointer drags into the
// effect chain and its imports (whose outcome the test chooses through /test/plugins), captures
// that keep uploaded pictures and dismissed jobs, and a scan's reason from a stand-in without wine.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pngBytes } from './fixtures/pngFiles.mjs';
import { eventually, launchWithEndpoint, openPluginBrowser, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const catalogDir = join(webDir, '..', 'sidecar', 'tests', 'fixtures', 'plugin_catalog');
const screenshotDir = join(webDir, 'test-results');

describe('plug-in browser in Chromium', { timeout: 240000 }, () => {
  let workDir;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();

  const api = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      method,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: answer.status, body: await answer.json() };
  };
  const record = async (id) => (await api('GET', '/plugins')).body.plugins.find((each) => each.id === id);
  const count = () => page.locator('.plugin-summary > span').first().innerText();
  const card = (name) => page.locator('article.plugin-card').filter({ has: page.locator('.plugin-card-name', { hasText: new RegExp(`^${name}$`) }) });
  const chainNames = () => page.locator('.plugin-chain-entry .plugin-chain-name').allInnerTexts();
  const dialog = () => page.getByRole('dialog', { name: 'Import effect chain' });
  const insertions = async () => (await api('GET', '/test/plugins/insertions')).body;
  const setOutcome = async (importOutcome) => assert.equal((await api('POST', '/test/plugins', { importOutcome })).status, 200);
  const setBridge = async (bridgeReady) => assert.equal((await api('POST', '/test/plugins', { bridgeReady })).status, 200);
  /** Matches a request, or the response to one, by method and path. */
  const isPath = (pathname, method) => (entry) => {
    const request = typeof entry.request === 'function' ? entry.request() : entry;
    return request.method() === method && new URL(request.url()).pathname === pathname;
  };
  const frames = (n = 2) => page.evaluate((count) => new Promise((resolve) => {
    const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
    next(count);
  }), n);
  /** Holds the page's requests to `pathname` until the returned function is called. */
  const holdRequests = async (pathname) => {
    let release;
    const released = new Promise((resolve) => (release = resolve));
    const continued = [];
    const matcher = (url) => new URL(url).pathname === pathname;
    const handler = (route) => {
      const done = released.then(() => route.continue());
      continued.push(done);
      return done;
    };
    await page.route(matcher, handler);
    return async () => {
      release();
      await Promise.all(continued);
      await page.unroute(matcher, handler);
    };
  };

  before(async () => {
    workDir = await mkdtemp(join(tmpdir(), 'quillarby-plugins-'));
    sidecar = await startSidecar({ library: null, env: { QUILLARBY_PLUGINS_CATALOG_DIR: catalogDir }, args: ['--test-plugins'] });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    page = await openPluginBrowser(browser.context);
    await mkdir(screenshotDir, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (workDir) await rm(workDir, { recursive: true, force: true });
  });

  it('browses the catalogue: channel builds joined, borrowed copies left out, filters and search', async () => {
    await card('Tape Echo').waitFor();
    assert.equal(await count(), '8 plugins');
    assert.equal(await card('Tape Echo').count(), 1, 'the CLAP copies with borrowed pictures are left out');
    assert.equal(await card('Tape Echo').getByRole('button', { name: /Choose channel version: Stereo/ }).count(), 1);
    await eventually(async () => (await card('Plate Reverb').locator('img').count()) === 1, 'a picture fetched from the stand-in');
    assert.match(await card('Broken EQ').innerText(), /The editor did not open\./);
    assert.match(await card('Grand Piano Keys').innerText(), /Outdated/);
    assert.match(await card('Grand Piano Keys').innerText(), /Piano \/ Keys/);
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    await page.screenshot({ path: join(screenshotDir, 'plugins-gallery.png') });

    await page.getByRole('button', { name: 'Filters', exact: true }).click();
    await page.locator('.plugin-facet').first().getByRole('button', { name: 'Reverb', exact: true }).click();
    assert.equal(await count(), '1 plugins');
    await page.locator('.plugin-facet').first().getByRole('button', { name: 'Delay', exact: true }).click();
    assert.equal(await count(), '2 plugins', 'values of one facet are alternatives');
    await page.getByRole('button', { name: 'Toggle filter Reverb' }).click();
    assert.equal(await count(), '1 plugins');

    // Dropping the Reverb chip on the middle of the Delay chip makes a single-selection group.
    const from = await page.getByRole('button', { name: 'Toggle filter Reverb' }).boundingBox();
    const to = await page.getByRole('button', { name: 'Toggle filter Delay' }).boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2, { steps: 3 });
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 6 });
    await page.mouse.up();
    const group = page.getByRole('group', { name: 'Single-selection filter group' });
    await group.waitFor();
    assert.equal(await group.locator('button[aria-pressed="true"]').count(), 1);
    await group.getByRole('button', { name: 'Toggle filter Reverb' }).click();
    assert.equal(await count(), '1 plugins');
    assert.equal(await group.getByRole('button', { name: 'Toggle filter Reverb' }).getAttribute('aria-pressed'), 'true');
    await group.getByRole('button', { name: 'Ungroup filters' }).click();
    await page.getByRole('button', { name: 'Clear filters' }).click();
    assert.equal(await count(), '8 plugins');
    await page.getByRole('searchbox', { name: 'Search plugins' }).fill('  HOLLOW ');
    assert.equal(await count(), '3 plugins');
    await page.getByRole('searchbox', { name: 'Search plugins' }).fill('');
    await page.getByRole('button', { name: 'Filters', exact: true }).click();
  });

  it('lays out the header and toolbar: search, hidden plug-ins, captures, scopes and views', async () => {
    const panel = page.getByRole('region', { name: 'Plugin manager' });
    await panel.waitFor();
    assert.equal(await panel.getByRole('tab').allInnerTexts().then((texts) => texts.join('|')), 'All|Favorites|Recent');
    assert.equal(await panel.getByRole('button', { name: 'Capture missing' }).getAttribute('title'), 'Scan for new plugins and capture missing screenshots');
    assert.equal(await panel.getByRole('button', { name: 'Update screenshots · 1' }).count(), 1, 'one stale picture to update');

    const search = panel.getByRole('searchbox', { name: 'Search plugins' });
    assert.equal(await search.getAttribute('placeholder'), 'Search plugins, creators…');
    await page.locator('.plugin-card').first().click();
    await page.keyboard.press('Control+KeyF');
    assert.equal(await search.evaluate((element) => element === document.activeElement), true, 'the search shortcut focuses the field');
    await page.keyboard.type('hollow');
    assert.equal(await count(), '3 plugins');
    await panel.getByRole('button', { name: 'Clear search' }).click();
    assert.equal(await count(), '8 plugins');
    assert.equal(await panel.getByRole('button', { name: 'Clear search' }).count(), 0);

    const hiddenButton = panel.getByRole('button', { name: 'Hidden plugins' });
    await hiddenButton.click();
    assert.equal(await hiddenButton.getAttribute('aria-pressed'), 'true');
    await page.getByText('No hidden plugins').waitFor();
    await hiddenButton.click();
    assert.equal(await count(), '8 plugins');

    await panel.getByRole('button', { name: 'List view' }).click();
    assert.equal(await page.locator('.plugin-gallery').getAttribute('data-view'), 'list');
    assert.equal(await panel.getByRole('button', { name: 'List view' }).getAttribute('aria-pressed'), 'true');
    await page.screenshot({ path: join(screenshotDir, 'plugins-list.png') });
    await panel.getByRole('button', { name: 'Grid view' }).click();
    assert.equal(await page.locator('.plugin-gallery').getAttribute('data-view'), 'grid');
  });

  it('opens the channel chooser of a card inside the window, clear of the card, and switches the build', async () => {
    await card('Tape Echo').getByRole('button', { name: /Choose channel version: Stereo/ }).click();
    const chooser = page.getByRole('dialog', { name: 'Tape Echo' });
    await chooser.waitFor();
    const box = await chooser.boundingBox();
    const viewport = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width && box.y + box.height <= viewport.height, `chooser inside the window: ${JSON.stringify(box)}`);
    assert.equal(box.width, 280);
    const clipped = await chooser.evaluate((element) => {
      const rect = element.getBoundingClientRect();
      const points = [
        [rect.left + 4, rect.top + 4],
        [rect.right - 4, rect.bottom - 4],
      ];
      return points.some(([x, y]) => !element.contains(document.elementFromPoint(x, y)));
    });
    assert.equal(clipped, false, 'every corner of the chooser is visible');
    await chooser.getByRole('button', { name: /Mono/ }).click();
    await card('Tape Echo').getByRole('button', { name: /Choose channel version: Mono/ }).waitFor();
    await card('Tape Echo').getByRole('button', { name: /Choose channel version: Mono/ }).click();
    await page.getByRole('dialog', { name: 'Tape Echo' }).getByRole('button', { name: /Stereo/ }).click();
    await card('Tape Echo').getByRole('button', { name: /Choose channel version: Stereo/ }).waitFor();
  });

  it('keeps the pictures of cards that stay shown when the filters change', async () => {
    await eventually(async () => (await card('Plate Reverb').locator('img').count()) === 1, 'a picture shown');
    const downloads = [];
    const listen = (response) => /\/plugins\/[^/]+\/image$/.test(new URL(response.url()).pathname) && downloads.push(response.url());
    page.on('response', listen);
    await page.getByRole('button', { name: 'Filters', exact: true }).click();
    await page.locator('.plugin-facet').first().getByRole('button', { name: 'Reverb', exact: true }).click();
    assert.equal(await count(), '1 plugins');
    await eventually(async () => (await card('Plate Reverb').locator('img').count()) === 1, 'the picture still shown');
    await page.getByRole('button', { name: 'Clear filters' }).click();
    await page.getByRole('button', { name: 'Filters', exact: true }).click();
    assert.equal(await count(), '8 plugins');
    await card('Tape Echo').waitFor();
    // Let any picture request the change started arrive before looking.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    page.off('response', listen);
    assert.equal(downloads.filter((url) => url.includes('plate')).length, 0, 'the card that stayed shown kept its picture');
  });

  it('uploads a picture, refuses a file that is no picture, and recaptures', async () => {
    await card('Spectrum Meter').getByRole('button', { name: 'Preview Spectrum Meter' }).click();
    const preview = page.getByRole('dialog', { name: 'Spectrum Meter' });
    const upload = async (name, bytes) => {
      const file = join(workDir, name);
      await writeFile(file, bytes);
      const chooser = page.waitForEvent('filechooser');
      await preview.getByRole('button', { name: 'Upload screenshot' }).click();
      await (await chooser).setFiles(file);
    };
    await upload('picture.png', pngBytes([10, 200, 30], 40));
    await eventually(async () => (await record('js:spectrum')).image?.source === 'manual', 'the uploaded picture stored');
    await page.getByText('Screenshot updated').waitFor();
    const kept = (await record('js:spectrum')).image;
    assert.equal(kept.width, 40);

    await upload('notes.png', Buffer.from('these are notes, not a picture'));
    await page.locator('.plugin-notice').filter({ hasText: 'PNG, JPEG or WebP' }).waitFor();
    assert.deepEqual((await record('js:spectrum')).image, kept, 'the old picture is kept');
    assert.match(await preview.innerText(), /Your manual image is preserved/);
    await preview.getByRole('button', { name: 'Close preview' }).click();

    await card('Lo-Fi Drive').getByRole('button', { name: 'Add screenshot for Lo-Fi Drive' }).click();
    const drive = page.getByRole('dialog', { name: 'Lo-Fi Drive' });
    await drive.getByRole('button', { name: 'Capture screenshot' }).click();
    await eventually(async () => (await record('vst3:lofi-drive')).image?.source === 'capture', 'the recaptured picture stored');
    await drive.getByRole('button', { name: 'Recapture' }).waitFor();
    await drive.getByRole('button', { name: 'Close preview' }).click();
    await eventually(async () => (await card('Lo-Fi Drive').locator('img').count()) === 1, 'the card shows the new picture');
  });

  it('builds a chain and imports it for each outcome', async () => {
    await card('Plate Reverb').getByRole('button', { name: 'Add Plate Reverb to chain' }).click();
    await card('Bus Compressor').getByRole('button', { name: 'Add Bus Compressor to chain' }).click();
    assert.deepEqual(await chainNames(), ['Plate Reverb', 'Bus Compressor']);

    // Drag the second entry before the first.
    const entries = page.locator('.plugin-chain-entry');
    const from = await entries.nth(1).locator('.plugin-chain-name').boundingBox();
    const to = await entries.nth(0).boundingBox();
    await page.mouse.move(from.x + 5, from.y + 5);
    await page.mouse.down();
    await page.mouse.move(from.x - 20, from.y + 5, { steps: 4 });
    await page.mouse.move(to.x + 4, to.y + 10, { steps: 6 });
    await page.mouse.up();
    await eventually(async () => JSON.stringify(await chainNames()) === JSON.stringify(['Bus Compressor', 'Plate Reverb']), 'the entry moved');

    // Cards and chain entries move by pointer dragging, which no native drag cuts short: a label
    // with the plug-in's name follows the pointer 14 px right and below until the drop.
    assert.equal(await card('Spectrum Meter').getAttribute('draggable'), 'false');
    assert.equal(await entries.first().getAttribute('draggable'), 'false');
    const picture = await card('Spectrum Meter').locator('.plugin-card-shot').boundingBox();
    const strip = await page.locator('.plugin-chain ol').boundingBox();
    const over = { x: strip.x + strip.width - 60, y: strip.y + strip.height / 2 };
    await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
    await page.mouse.down();
    await page.mouse.move(picture.x + picture.width / 2 + 10, picture.y + picture.height / 2 + 10, { steps: 3 });
    await page.mouse.move(over.x, over.y, { steps: 8 });
    const label = page.locator('.plugin-drag-label');
    await label.waitFor();
    assert.equal(await label.innerText(), 'Spectrum Meter');
    const placed = await label.boundingBox();
    assert.deepEqual([Math.round(placed.x), Math.round(placed.y)], [Math.round(over.x + 14), Math.round(over.y + 14)], 'the label follows the pointer');
    await page.screenshot({ path: join(screenshotDir, 'plugins-drag-label.png') });
    await page.mouse.up();
    await eventually(async () => JSON.stringify(await chainNames()) === JSON.stringify(['Bus Compressor', 'Plate Reverb', 'Spectrum Meter']), 'the card dropped at the end');
    assert.equal(await label.count(), 0);
    await page.locator('.plugin-chain-entry').nth(2).getByRole('button', { name: 'Remove 03' }).click();

    const importChain = async () => {
      await page.locator('.plugin-chain').getByRole('button', { name: 'Import', exact: true }).click();
      await dialog().getByText('Demo.rpp').waitFor();
      await dialog().getByRole('button', { name: 'Import 2 plugins' }).click();
    };
    const closeDialog = () => dialog().locator('footer').getByRole('button', { name: 'Close', exact: true }).click();

    await importChain();
    await eventually(async () => (await dialog().getByText('Inserted', { exact: true }).count()) === 2, 'both entries inserted');
    assert.equal((await insertions()).length, 2);
    await closeDialog();

    await setOutcome('partial');
    await importChain();
    await dialog().getByText('REAPER refused it.').waitFor();
    assert.equal(await dialog().getByText('Inserted', { exact: true }).count(), 1);
    assert.equal((await insertions()).length, 3);
    await closeDialog();

    await setOutcome('not_dispatched');
    await importChain();
    await dialog().getByRole('alert').filter({ hasText: 'did not reach REAPER' }).waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('quillarby.plugins.pendingImport.v1')), null, 'nothing pending');
    assert.equal((await insertions()).length, 3);
    await closeDialog();
    await page.screenshot({ path: join(screenshotDir, 'plugins-chain.png') });
  });

  it('keeps an unconfirmed import across a reload and checks it with the same request id', async () => {
    await setOutcome('unknown');
    await page.locator('.plugin-chain').getByRole('button', { name: 'Import', exact: true }).click();
    await dialog().getByRole('button', { name: 'Import 2 plugins' }).click();
    await dialog().getByRole('button', { name: 'Check this import' }).waitFor();
    const pending = JSON.parse(await page.evaluate(() => localStorage.getItem('quillarby.plugins.pendingImport.v1')));
    assert.equal(pending.ids.length, 2);
    const inserted = (await insertions()).length;

    await page.reload();
    await card('Plate Reverb').waitFor();
    await card('Plate Reverb').getByRole('button', { name: 'Double-click to import Plate Reverb' }).dblclick();
    await dialog().getByText('The previous import is unconfirmed. Check its result before adding again.').waitFor();
    await dialog().locator('footer').getByRole('button', { name: 'Close', exact: true }).click();
    await page.locator('.plugin-chain').getByRole('button', { name: 'Import', exact: true }).click();
    await dialog().getByText('The previous import is unconfirmed.', { exact: false }).waitFor();

    await setOutcome('completed');
    await dialog().getByRole('button', { name: 'Check this import' }).click();
    await eventually(async () => (await dialog().getByText('Inserted', { exact: true }).count()) === 2, 'the outcome learned');
    assert.equal(await page.evaluate(() => localStorage.getItem('quillarby.plugins.pendingImport.v1')), null);
    const after = await insertions();
    assert.equal(after.length, inserted, 'checking inserted nothing twice');
    assert.equal(after.filter((row) => row.requestId === pending.id).length, 2);
    await dialog().locator('footer').getByRole('button', { name: 'Close', exact: true }).click();
  });

  it('drags along a long chain: the list scrolls near its edge, Escape drops nothing, and native drops from outside land', async () => {
    for (let i = 0; i < 12; i += 1) await card('Bus Compressor').getByRole('button', { name: 'Add Bus Compressor to chain' }).click();
    const list = page.locator('.plugin-chain ol');
    await eventually(() => list.evaluate((element) => element.scrollWidth > element.clientWidth + 100), 'the chain overflows its strip');
    await list.evaluate((element) => (element.scrollLeft = 0));
    // The clicks may have scrolled the gallery (cards still coming in after the last test's
    // reload): the card's picture is pressed where it shows.
    await page.locator('.plugin-scroll').evaluate((element) => (element.scrollTop = 0));
    await frames();
    const before = (await chainNames()).length;

    const picture = await card('Plate Reverb').locator('.plugin-card-shot').boundingBox();
    const strip = await list.boundingBox();
    await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
    await page.mouse.down();
    await page.mouse.move(picture.x + picture.width / 2 + 10, picture.y + picture.height / 2, { steps: 3 });
    await page.mouse.move(strip.x + strip.width - 10, strip.y + strip.height / 2, { steps: 8 });
    await eventually(() => list.evaluate((element) => element.scrollLeft >= 24), 'the list scrolls towards the edge the pointer is near');
    await page.keyboard.press('Escape');
    await page.mouse.up();
    assert.equal(await page.locator('.plugin-drag-label').count(), 0);
    assert.equal((await chainNames()).length, before, 'an aborted drag drops nothing');

    // A card dropped elsewhere than the chain (REAPER, in the desktop program) that the sidecar
    // saw go nowhere says so.
    await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
    await page.mouse.down();
    await page.mouse.move(picture.x + picture.width / 2 + 10, picture.y + picture.height / 2, { steps: 3 });
    await page.mouse.move(640, 40, { steps: 8 });
    await page.mouse.up();
    await page.getByText('No plugin imported. Drop onto a track or item in the connected REAPER.').waitFor();
    assert.equal((await chainNames()).length, before);

    // A plug-in dragged from outside the page arrives as native drag data.
    await list.evaluate((element) => {
      const transfer = new DataTransfer();
      transfer.setData('application/x-quillarby-plugin', 'vst3:plate/reverb?1');
      const box = element.getBoundingClientRect();
      const init = { bubbles: true, cancelable: true, dataTransfer: transfer, clientX: box.left + 2, clientY: box.top + box.height / 2 };
      element.dispatchEvent(new DragEvent('dragover', init));
      element.dispatchEvent(new DragEvent('drop', init));
    });
    await eventually(async () => (await chainNames())[0] === 'Plate Reverb', 'the native drop landed first');
    await page.locator('.plugin-chain').getByRole('button', { name: 'Clear', exact: true }).click();
    assert.deepEqual(await chainNames(), []);
  });

  it('opens the folder menu with the mouse: a folder made, filled, chosen, renamed and deleted; a card menu gives focus back', async () => {
    const folderButton = page.getByRole('button', { name: 'Plugin folders' });
    const menu = page.getByRole('menu', { name: 'Plugin folders' });
    await folderButton.click();
    await menu.waitFor();
    await frames();
    assert.equal(await menu.count(), 1, 'the menu stays open after the click that opened it');
    await menu.getByRole('menuitem', { name: /New Folder/ }).click();
    const nameField = menu.getByRole('textbox', { name: 'Folder name' });
    await nameField.fill('Delays');
    await nameField.press('Enter');
    await menu.getByRole('menuitemradio', { name: /^Delays/ }).waitFor();
    await page.screenshot({ path: join(screenshotDir, 'plugins-folder-menu.png') });
    await page.mouse.click(900, 840);
    await menu.waitFor({ state: 'detached' });

    await card('Tape Echo').locator('.plugin-card-shot').click({ button: 'right' });
    const cardMenu = page.getByRole('menu', { name: 'Tape Echo' });
    await cardMenu.getByRole('menuitemradio', { name: 'Delays' }).click();
    await cardMenu.waitFor({ state: 'detached' });

    await folderButton.click();
    assert.match(await menu.getByRole('menuitemradio', { name: /^Delays/ }).innerText(), /Delays\s*1/);
    await menu.getByRole('menuitemradio', { name: /^Delays/ }).click();
    assert.equal(await count(), '1 plugins');
    assert.equal(await folderButton.getAttribute('title'), 'Plugin folders: Delays');

    await folderButton.click();
    await menu.getByRole('button', { name: 'Rename Delays' }).click();
    await nameField.fill('Echoes');
    await nameField.press('Enter');
    await menu.getByRole('menuitemradio', { name: /^Echoes/ }).waitFor();
    page.once('dialog', (confirmation) => void confirmation.accept());
    await menu.getByRole('button', { name: 'Delete Echoes' }).click();
    await eventually(async () => (await menu.getByRole('menuitemradio', { name: /^Echoes/ }).count()) === 0, 'the folder deleted');
    assert.equal(await count(), '8 plugins', 'the filter of a deleted folder is off');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });

    // Escape in a card's menu puts focus back on that card.
    await card('Plate Reverb').locator('.plugin-card-shot').click({ button: 'right' });
    await page.getByRole('menu', { name: 'Plate Reverb' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    await page.getByRole('menu', { name: 'Plate Reverb' }).waitFor({ state: 'detached' });
    assert.equal(await card('Plate Reverb').evaluate((element) => element.contains(document.activeElement)), true, 'focus is on the card');
  });

  it('captures missing pictures: uploaded ones kept, a dismissed job stays away, progress with stop and resume', async () => {
    const uploaded = (await record('js:spectrum')).image;
    assert.equal(uploaded.source, 'manual');
    assert.equal(uploaded.width, 40);

    // Without REAPER the job stops as interrupted; its dismissal is remembered.
    await setBridge(false);
    const releaseScan = await holdRequests('/plugins/scan');
    const sent = page.waitForRequest(isPath('/plugins/captures', 'POST'));
    await page.getByRole('button', { name: 'Capture missing' }).click();
    await page.getByText('Scanning installed plugins, then verifying and capturing missing screenshots…').waitFor();
    await releaseScan();
    await page.getByText('1 new plugins added').waitFor();
    await card('Granular Pad').waitFor();
    await page.getByRole('button', { name: 'Dismiss new plugins' }).click();
    assert.equal(await page.getByText('Scanning installed plugins', { exact: false }).count(), 0);
    const capturable = (await api('GET', '/plugins')).body.plugins.filter((each) => each.captureStatus !== 'failed' && each.captureStatus !== 'skipped');
    assert.deepEqual(JSON.parse((await sent).postData()).pluginIds.sort(), capturable.map((each) => each.id).sort(), 'every build but the failed and skipped ones is sent');

    const progress = page.locator('.plugin-capture');
    await progress.getByText('Capture interrupted · 0 / 2').waitFor();
    await progress.getByRole('button', { name: 'Dismiss capture progress' }).click();
    assert.equal(await progress.count(), 0);
    await page.getByRole('button', { name: 'Tools', exact: true }).click();
    const askedOnReturn = page.waitForResponse(isPath('/plugins/captures', 'GET'));
    await page.getByRole('button', { name: 'Plugins', exact: true }).click();
    await askedOnReturn;
    await frames();
    assert.equal(await progress.count(), 0, 'a dismissed job stays away after a module switch');
    const askedOnReload = page.waitForResponse(isPath('/plugins/captures', 'GET'));
    await page.reload();
    await card('Tape Echo').waitFor();
    await askedOnReload;
    await frames();
    assert.equal(await progress.count(), 0, 'and after a reload');
    assert.equal(await page.getByRole('button', { name: 'Capture missing' }).isEnabled(), true);

    await setBridge(true);
    await page.getByRole('button', { name: 'Capture missing' }).click();
    await progress.getByText(/^Capturing screenshots · /).waitFor();
    // Resume only once the page's own poll has seen the stop (and so has no poll pending).
    const stopSeenByPoll = page.waitForResponse(
      async (response) => response.request().method() === 'GET' && /\/plugins\/captures\/[^/]+$/.test(new URL(response.url()).pathname) && (await response.json()).status === 'cancelled',
    );
    await progress.getByRole('button', { name: 'Stop', exact: true }).click();
    await progress.getByText(/^Capture stopped · /).waitFor();
    await stopSeenByPoll;
    // The sidecar resumes the same job id: the page must keep asking for its progress.
    await progress.getByRole('button', { name: 'Resume capture' }).click();
    await eventually(async () => (await record('vst3:granular-pad')).image?.source === 'capture', 'the missing picture captured');
    await eventually(async () => (await progress.count()) === 0, 'the finished job leaves the progress display');
    const jobs = (await api('GET', '/plugins/captures')).body;
    assert.equal(jobs.latest.status, 'completed');
    assert.deepEqual(jobs.latest.items.map((item) => item.pluginId).sort(), ['vsti:grand-piano', 'vst3:granular-pad'].sort(), 'only the missing and the outdated pictures were taken');
    await eventually(async () => (await card('Granular Pad').locator('img').count()) === 1, 'the card shows the captured picture');
    assert.equal(await page.evaluate(() => sessionStorage.getItem('quillarby.plugins.captureJob.v1')), null, 'a finished job is not followed');

    assert.deepEqual((await record('js:spectrum')).image, uploaded, 'the uploaded picture survived');
    assert.equal(await card('Tape Echo').count(), 1, 'the borrowed copies got no pictures of their own');
    await card('Spectrum Meter').getByRole('button', { name: 'Preview Spectrum Meter' }).click();
    const preview = page.getByRole('dialog', { name: 'Spectrum Meter' });
    assert.match(await preview.innerText(), /Your manual image is preserved/);
    await page.screenshot({ path: join(screenshotDir, 'plugins-manual-kept.png') });
    await preview.getByRole('button', { name: 'Close preview' }).click();
  });

  it('says why a scan without wine lists nothing, and a plain scan promises no captures', async () => {
    const noWine = await startSidecar({
      library: null,
      env: { QUILLARBY_PLUGIN_DIRS: workDir, QUILLARBY_PLUGIN_HOST: join(catalogDir, 'plugins.json'), QUILLARBY_WINE_LOADER: '/nonexistent/wine64' },
    });
    try {
      endpoint.set(noWine);
      await page.reload();
      await page.getByText('Build your plugin library').waitFor();
      const releaseScan = await holdRequests('/plugins/scan');
      await page.getByRole('button', { name: 'Scan plugins', exact: true }).click();
      await page.getByText('Loading plugins…').waitFor();
      assert.equal(await page.getByText('Scanning installed plugins', { exact: false }).count(), 0);
      await releaseScan();
      await page.locator('.plugin-notice').filter({ hasText: 'Wine is not installed (no /nonexistent/wine64): the plug-in host is a Windows program.' }).waitFor();
      await page.getByText('Build your plugin library').waitFor();
      await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
      await page.screenshot({ path: join(screenshotDir, 'plugins-scan-reason.png') });
    } finally {
      endpoint.set(sidecar);
      await noWine.stop();
    }
  });

});
