// Late answers in the sound library's tabs, in Chromium against the stand-in sidecar: a find
// similar held back by Playwright routing ends with a new search of its tab, with the close of
// its tab and with a history Back that takes its tab away (its id then given to a new tab), and
// its answer lands nowhere; a failed plain search leaves the table empty instead of showing the
// previous query's rows.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const names = ['Chime Glass One', 'Chime Glass Two', 'Chime Glass Three', 'Wind Low One', 'Wind Low Two'];
const rowSelector = 'tbody.sound-table-body tr.sound-asset-drag-source';
const searchInput = 'input[data-workbench-search="true"]';

describe('late answers in the sound tabs', { timeout: 240000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  /** Find-similar requests held back until the test lets them go. */
  const held = [];

  const rowNames = () => page.$$eval(`${rowSelector} td[data-column="name"]`, (cells) => cells.map((cell) => cell.textContent));
  const activeTabName = () => page.locator('.source-tab.active [role="tab"]').textContent();
  const tabNames = () => page.$$eval('.source-tabs [role="tab"]', (tabs) => tabs.map((tab) => tab.textContent));
  /** Starts a find similar of the first row (`select`: by clicking it, else as selected) and waits until its request is held. */
  async function holdFindSimilar({ select = true } = {}) {
    const before = held.length;
    if (select) await page.locator(rowSelector).first().click();
    await page.locator('.find-similar-control__run').click();
    await eventually(() => held.length === before + 1, 'the held find-similar request');
    return held[held.length - 1];
  }
  /** Lets a held request go and waits until the page has dealt with its end (answer or abort). */
  async function release(entry) {
    await entry.route.continue().catch(() => undefined);
    await entry.settled;
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  async function search(text) {
    await page.fill(searchInput, text);
    await page.press(searchInput, 'Enter');
  }

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await writeSoundFolder(names);
    sidecar = await startSidecar({ library: [folder.dir] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
    await browser.context.route(/\/sound-library\/assets\/\d+\/similar/, (route) => {
      const request = route.request();
      const settled = new Promise((resolve) => {
        const done = (ended) => {
          if (ended !== request) return;
          browser.context.off('requestfinished', done);
          browser.context.off('requestfailed', done);
          resolve();
        };
        browser.context.on('requestfinished', done);
        browser.context.on('requestfailed', done);
      });
      held.push({ route, settled });
    });
    await browser.context.route(/\/sound-library\/search\?/, async (route) => {
      if (!new URL(route.request().url()).searchParams.get('q')?.includes('zzfail')) return route.continue();
      const response = await route.fetch();
      await route.fulfill({ response, status: 500, body: JSON.stringify({ error: { code: 'search_failed', message: 'Search failed.' } }) });
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 5, rowSelector, { timeout: 20000 });
    if ((await page.getAttribute('.sound-smart-button', 'aria-pressed')) === 'true') await page.click('.sound-smart-button');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await folder?.remove();
  });

  it('drops a find similar answer that comes after a new search of its tab', async () => {
    const entry = await holdFindSimilar();
    await search('Wind');
    await eventually(async () => (await activeTabName()) === 'Search: Wind', 'the new search');
    await eventually(async () => (await rowNames()).length === 2, 'the two wind sounds');
    await release(entry);
    assert.equal(await activeTabName(), 'Search: Wind');
    assert.deepEqual((await rowNames()).sort(), ['Wind Low One.wav', 'Wind Low Two.wav']);
    assert.equal(await page.getAttribute('.find-similar-control__run', 'aria-pressed'), 'false');
  });

  it('drops the answer of a closed tab, also when a new tab gets its id', async () => {
    await page.click('.source-tab-new');
    await eventually(async () => (await tabNames()).length === 2, 'a second tab');
    await eventually(async () => (await rowNames()).length === 5, 'every sound in the new tab');
    const entry = await holdFindSimilar();
    await page.locator('.source-tab.active .source-tab-close').click();
    await eventually(async () => (await tabNames()).length === 1, 'the second tab closed');
    await page.click('.source-tab-new');
    await eventually(async () => (await tabNames()).length === 2, 'a new second tab');
    await eventually(async () => (await rowNames()).length === 5, 'every sound in the new tab');
    await release(entry);
    assert.deepEqual(await tabNames(), ['Search: Wind', 'New search']);
    assert.equal((await rowNames()).length, 5);
    await page.screenshot({ path: join(screenshotDir, 'sound-tabs-late-answer.png') });
  });

  it('drops the answer of a tab that a history Back took away, also when a new tab gets its id', async () => {
    const before = await tabNames();
    await page.click('.source-tab-new');
    await eventually(async () => (await tabNames()).length === before.length + 1, 'a new tab');
    await eventually(async () => (await rowNames()).length === 5, 'every sound in the new tab');
    // The new tab's first row is selected without a history entry of its own, so one Back goes
    // over "New sound search".
    const entry = await holdFindSimilar({ select: false });
    assert.match(await page.textContent('.find-similar-control__run'), /Finding/);
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await eventually(async () => (await tabNames()).length === before.length, 'the history Back that takes the new tab away');
    assert.deepEqual(await tabNames(), before);
    await page.click('.source-tab-new');
    await eventually(async () => (await tabNames()).length === before.length + 1, 'a new tab with the id again');
    await eventually(async () => (await rowNames()).length === 5, 'every sound in the new tab');
    await page.locator(rowSelector).first().click();
    assert.equal(await page.isDisabled('.find-similar-control__run'), false, 'the new tab can search while the old answer is out');
    await release(entry);
    assert.deepEqual(await tabNames(), [...before, 'New search']);
    assert.equal((await rowNames()).length, 5);
    assert.equal(await page.getAttribute('.find-similar-control__run', 'aria-pressed'), 'false');
  });

  it('shows no rows for a failed plain search, not those of the query before', async () => {
    await search('Chime');
    await eventually(async () => (await rowNames()).length === 3, 'the three chimes');
    await search('zzfail');
    await page.locator('.ds-toast', { hasText: 'Search failed.' }).waitFor({ timeout: 10000 });
    await eventually(async () => (await activeTabName()) === 'Search: zzfail', 'the failed search tab');
    await eventually(async () => (await rowNames()).length === 0, 'an empty table');
    await page.screenshot({ path: join(screenshotDir, 'sound-failed-search.png') });
  });
});
