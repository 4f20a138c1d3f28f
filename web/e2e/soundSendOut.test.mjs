// Sending sounds out from the sound library of the shipped main page, in Chromium against the
// stand-in sidecar with its simulated REAPER Bridge: the waveform panel's Spot clip words a Bridge
// refusal and reports a placed clip, and spots carry the search and the sounds heard above the
// spotted one, also when the search is made of locked terms (as do similar searches). Saves
// sound-sendout-spot.png to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const searchInput = 'input[data-workbench-search="true"]';
const names = ['Rain Drip 001', 'Rain Drip 002', 'Rain Drip 003', 'Rain Drip 004'];

describe('sending sounds out of the sound library in Chromium', { timeout: 180000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  const spots = [];
  const events = [];
  const api = (path, init = {}) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, { ...init, headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' } }).then((answer) => answer.json());
  const setBridge = (state) => api('/test/bridge', { method: 'PUT', body: JSON.stringify({ state }) });
  const toasts = () => page.$$eval('.ds-toast', (list) => list.map((toast) => toast.textContent));

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await writeSoundFolder(names);
    sidecar = await startSidecar({ library: [folder.dir], args: ['--test-bridge'] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    browser.context.on('request', (request) => {
      if (request.method() === 'POST' && request.url().includes('spot-reaper')) spots.push({ url: request.url(), body: JSON.parse(request.postData() ?? '{}') });
      if (request.method() === 'POST' && request.url().endsWith('/chat/personalization/events')) events.push(JSON.parse(request.postData() ?? '{}'));
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('tr.sound-asset-drag-source', { timeout: 20000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await folder?.remove();
  });

  it('spots a waveform selection with the search behind it, and words the Bridge', async () => {
    await page.fill(searchInput, 'rain drip');
    await page.press(searchInput, 'Enter');
    await eventually(async () => (await page.$$('tr.sound-asset-drag-source')).length === 4, 'the four results');
    const rows = page.locator('tr.sound-asset-drag-source td[data-column="name"]');
    const order = await rows.allTextContents();
    // Hear the first two (auto-play), then take the fourth.
    for (const index of [0, 1, 3]) {
      await rows.nth(index).click();
      await page.waitForSelector('.sound-play-button[aria-pressed="true"]');
    }
    await page.click('button[aria-label="Stop"]');
    await page.waitForSelector('.sound-waveform-wave[data-has-data="true"]', { timeout: 20000 });
    const box = await page.locator('.sound-waveform-wave').boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, y, { steps: 5 });
    await page.mouse.up();
    const spot = page.getByRole('button', { name: 'Spot clip' });

    await setBridge('busy');
    await spot.click();
    await eventually(async () => (await toasts()).includes('REAPER Bridge is busy with pending content. Try again in a moment.'), 'the Bridge refusal in words');

    await setBridge('ready');
    await spot.click();
    await eventually(async () => (await toasts()).some((text) => /^Spotted the \d+\.\d\ds selection to REAPER\.$/.test(text)), 'the placed clip reported');
    await page.screenshot({ path: join(screenshotDir, 'sound-sendout-spot.png') });
    const placed = spots.at(-1);
    assert.match(placed.url, /\/selection\/spot-reaper$/);
    const found = await api(`/sound-library/search?q=${encodeURIComponent('rain drip')}`);
    const idOf = (name) => found.records.find((record) => record.name === name).id;
    assert.equal(placed.body.query, 'rain drip');
    assert.deepEqual(placed.body.previewedAboveIds, [idOf(order[0]), idOf(order[1])]);
    assert.equal(await spot.isEnabled(), true);
  });

  it('carries the locked terms of a search as its query, with a spot of rows and a similar search', async () => {
    await page.click('button[aria-label="New tab"]');
    await page.click('button[aria-label="Lock search terms"]');
    await page.fill(searchInput, 'rain drip');
    await page.press(searchInput, 'Enter');
    await page.waitForSelector('.sound-locked-terms.active >> text=rain drip');
    assert.equal(await page.inputValue(searchInput), '');
    await eventually(async () => (await page.$$('tr.sound-asset-drag-source')).length === 4, 'the four results of the locked terms');
    const rows = page.locator('tr.sound-asset-drag-source td[data-column="name"]');
    const order = await rows.allTextContents();
    for (const index of [1, 2]) {
      await rows.nth(index).click();
      await page.waitForSelector('.sound-play-button[aria-pressed="true"]');
    }
    await page.click('button[aria-label="Stop"]');
    await rows.nth(3).click({ button: 'right' });
    const spotsBefore = spots.length;
    await page.getByRole('menuitem', { name: /Spot to session/ }).click();
    await eventually(() => spots.length > spotsBefore, 'the spot of the row');
    const found = await api(`/sound-library/search?q=${encodeURIComponent('rain drip')}`);
    const idOf = (name) => found.records.find((record) => record.name === name).id;
    const placed = spots.at(-1);
    assert.match(placed.url, /\/assets\/spot-reaper$/);
    assert.deepEqual(placed.body.assetIds, [idOf(order[3])]);
    assert.equal(placed.body.query, 'rain drip');
    assert.deepEqual(placed.body.previewedAboveIds, [idOf(order[1]), idOf(order[2])]);

    await page.click('.find-similar-control__run');
    await eventually(() => events.some((event) => event.action === 'similar_seed'), 'the similar search recorded');
    const seed = events.find((event) => event.action === 'similar_seed');
    assert.deepEqual([seed.assetIds, seed.query], [[idOf(order[3])], 'rain drip']);
  });
});
