// The sound library's search in Chromium against the stand-in sidecar indexing a folder of small
// WAV files: results for a query, paging near the end, a query per tab, smart-search progress in
// the foreground and in the background, cancel and retry, the stored column layout and inspector
// width, and the inspector hidden on narrow windows. A screenshot goes to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const names = [
  ...Array.from({ length: 140 }, (_, i) => `Door Wood Slam ${String(i + 1).padStart(3, '0')}`),
  ...Array.from({ length: 60 }, (_, i) => `Rain Heavy Roof ${String(i + 1).padStart(3, '0')}`),
  ...Array.from({ length: 60 }, (_, i) => `Wind Gust Forest ${String(i + 1).padStart(3, '0')}`),
];

const searchInput = 'input[data-workbench-search="true"]';

async function submit(page, text) {
  await page.fill(searchInput, text);
  await page.press(searchInput, 'Enter');
}

/** The names of the rendered result rows. */
const rowNames = (page) => page.$$eval('tr.sound-asset-drag-source td[data-column="name"]', (cells) => cells.map((cell) => cell.textContent));

async function waitForRows(page, prefix) {
  await page.waitForFunction(
    (start) => {
      const cells = [...document.querySelectorAll('tr.sound-asset-drag-source td[data-column="name"]')];
      return cells.length > 0 && cells.every((cell) => cell.textContent.startsWith(start));
    },
    prefix,
    { timeout: 20000 },
  );
}

async function setSmart(page, on) {
  const pressed = await page.getAttribute('.sound-smart-button', 'aria-pressed');
  if ((pressed === 'true') !== on) await page.click('.sound-smart-button');
}

/**
 * Lets the first answer of the smart search for `query` through and holds every later one until
 * `release()`: the stand-in settles a smart search after a few polls, so without the hold a slow
 * machine could miss the refining state the test looks at.
 */
async function holdSmartSearch(context, query) {
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  let requests = 0;
  const matches = (url) => url.pathname === '/sound-library/search' && url.searchParams.get('q') === query && url.searchParams.get('smart') === 'true';
  const handler = async (route) => {
    requests += 1;
    if (requests > 1) await released;
    // The page may have given up on a held request (a cancel, a new search).
    await route.continue().catch(() => undefined);
  };
  await context.route(matches, handler);
  return {
    async release() {
      release();
      await context.unroute(matches, handler);
    },
  };
}

describe('sound search in Chromium', { timeout: 240000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  const searches = [];

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await writeSoundFolder(names);
    sidecar = await startSidecar({ library: [folder.dir] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
    browser.context.on('request', (request) => {
      if (request.url().includes('/sound-library/search')) searches.push(new URL(request.url()));
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    // An error that takes the page down shows in the test's output.
    page.on('pageerror', (error) => console.error(`page error: ${error.stack ?? error}`));
    await page.waitForSelector(searchInput);
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await folder?.remove();
  });

  it('shows results for a typed query', async () => {
    await setSmart(page, false);
    await submit(page, 'rain');
    await waitForRows(page, 'Rain Heavy Roof');
    assert.equal(await page.textContent('.sound-scope-count'), '60 results');
    assert.equal(await page.textContent('.source-tab.active button'), 'Search: rain');
  });

  it('fetches the next page when scrolling near the end', async () => {
    await submit(page, 'door');
    await waitForRows(page, 'Door Wood Slam');
    const pagedBefore = searches.filter((url) => url.searchParams.get('cursor')).length;
    assert.ok((await rowNames(page)).length < 100, 'only the rows in view are rendered');
    await page.$eval('.sound-table', (table) => table.scrollTo(0, table.scrollHeight));
    await page.waitForFunction(() => [...document.querySelectorAll('tr.sound-asset-drag-source')].some((row) => Number(row.dataset.index) >= 100), null, { timeout: 20000 });
    assert.ok(searches.filter((url) => url.searchParams.get('cursor')).length > pagedBefore, 'a page with a cursor was requested');
    // Every one of the 140 doors can be scrolled to.
    await page.$eval('.sound-table', (table) => table.scrollTo(0, table.scrollHeight));
    await page.waitForFunction(() => [...document.querySelectorAll('tr.sound-asset-drag-source')].some((row) => row.dataset.index === '139'), null, { timeout: 20000 });
    assert.equal(await page.textContent('.sound-scope-count'), '140 results');
  });

  it('keeps a query per tab', async () => {
    await page.click('.source-tab-new');
    assert.equal(await page.inputValue(searchInput), '');
    await setSmart(page, false);
    await submit(page, 'wind');
    await waitForRows(page, 'Wind Gust Forest');
    await page.click('.source-tab:nth-child(1) button[role="tab"]');
    assert.equal(await page.inputValue(searchInput), 'door');
    await waitForRows(page, 'Door Wood Slam');
    await page.click('.source-tab:nth-child(2) button[role="tab"]');
    assert.equal(await page.inputValue(searchInput), 'wind');
    await waitForRows(page, 'Wind Gust Forest');
  });

  it('shows smart-search progress while refining, then the results', async () => {
    await setSmart(page, true);
    const hold = await holdSmartSearch(browser.context, 'forest wind');
    await submit(page, 'forest wind');
    await page.waitForSelector('tr.sound-smart-search-status');
    assert.match(await page.textContent('tr.sound-smart-search-status'), /Smart Search/);
    assert.ok((await page.$$('tr.sound-smart-search-ghost')).length >= 1, 'ghost rows hold the place of the results');
    // The refining answer's pending steps replace the first step.
    await page.waitForSelector('tr.sound-smart-search-status:has-text("Loading audio semantic model")');
    await page.screenshot({ path: join(screenshotDir, 'sound-smart-search.png') });
    assert.equal(await page.textContent('.sound-scope-count'), 'Searching');
    await hold.release();
    await waitForRows(page, 'Wind Gust Forest');
    assert.equal(await page.$('tr.sound-smart-search-status'), null);
    const refining = searches.filter((url) => url.searchParams.get('q') === 'forest wind' && url.searchParams.get('smart') === 'true');
    assert.ok(refining.length >= 2, 'the refining search was polled');
  });

  it('runs a smart search on in the background and announces its end in the tab shown', async () => {
    await page.click('.source-tab-new');
    await setSmart(page, true);
    const hold = await holdSmartSearch(browser.context, 'heavy roof rain');
    await submit(page, 'heavy roof rain');
    await page.waitForSelector('tr.sound-smart-search-status');
    await page.click('.source-tab:nth-child(1) button[role="tab"]');
    // Still refining when its tab was left: it ends in the background.
    await hold.release();
    const notice = await page.waitForSelector('tr.sound-background-status.notice', { timeout: 20000 });
    assert.match(await notice.textContent(), /Smart Search complete.*Search: heavy roof rain/);
    await notice.click();
    assert.equal(await page.getAttribute('.source-tab:nth-child(3) button[role="tab"]', 'aria-selected'), 'true');
    await waitForRows(page, 'Rain Heavy Roof');
    assert.equal(await page.$('tr.sound-background-status'), null);
  });

  it('cancels a smart search and starts it anew on Enter; retries an unavailable one', async () => {
    const hold = await holdSmartSearch(browser.context, 'wood slam door');
    await submit(page, 'wood slam door');
    await page.waitForSelector('tr.sound-smart-search-status button');
    await page.click('tr.sound-smart-search-status button');
    await page.waitForSelector('tr.sound-smart-search-status.cancelled');
    assert.equal(await page.textContent('tr.sound-smart-search-status.cancelled'), 'Search cancelled');
    assert.equal((await rowNames(page)).length, 0);
    assert.equal(await page.textContent('.sound-scope-count'), '0 results');
    await hold.release();
    await page.press(searchInput, 'Enter');
    await waitForRows(page, 'Door Wood Slam');

    await submit(page, 'ab');
    await page.waitForSelector('tr.sound-smart-search-status.unavailable');
    assert.match(await page.textContent('tr.sound-smart-search-status.unavailable'), /Smart Search needs at least 3 characters/);
    const before = searches.length;
    await page.click('tr.sound-smart-search-status.unavailable button');
    await eventually(() => searches.length > before, 'Retry sends the search again', 10000);
    await page.waitForSelector('tr.sound-smart-search-status.unavailable');
  });

  it('keeps the column layout and the inspector width across a reload', async () => {
    await page.click('thead th[data-column="name"]', { button: 'right' });
    await page.click('.sound-column-menu button[role="menuitemcheckbox"]:has-text("File Path")');
    await page.click('.sound-column-menu-scrim', { position: { x: 5, y: 5 } });
    await page.waitForSelector('thead th[data-column="path"]');
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:toggle-inspector')));
    const handle = await page.waitForSelector('.sound-inspector-handle');
    const box = await handle.boundingBox();
    await page.mouse.move(box.x + 4, box.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.x - 96, box.y + 100, { steps: 5 });
    await page.mouse.move(box.x - 400, box.y + 100, { steps: 5 });
    await page.mouse.up();
    const widthOf = () => page.$eval('.sound-table-stage', (stage) => stage.style.getPropertyValue('--ds-inspector-width'));
    assert.equal(await widthOf(), '560px', 'the width stops at 560');

    await page.reload();
    await page.waitForSelector('.sound-inspector');
    assert.equal(await widthOf(), '560px');
    assert.ok(await page.$('thead th[data-column="path"]'), 'the File Path column is still shown');
    assert.ok(await page.$('aside[aria-label="Metadata inspector"]'));
  });

  it('hides the inspector below the window width that fits it', async () => {
    await page.setViewportSize({ width: 1100, height: 900 });
    await page.waitForFunction(() => document.querySelector('.sound-inspector') === null);
    assert.ok((await page.getAttribute('.sound-page', 'class')).includes('inspector-hidden'));
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.waitForSelector('.sound-inspector');
  });

  it('looks right with results, the UCS column and the inspector', async () => {
    await setSmart(page, false);
    await submit(page, 'door');
    await page.waitForFunction(() => document.querySelector('.sound-scope-count')?.textContent === '140 results');
    await waitForRows(page, 'Door Wood Slam');
    assert.match(await page.textContent('tr.sound-asset-drag-source td[data-column="score"]'), /^\d+(\.\d)?$/, 'a text search shows scores');
    await page.click('tr.sound-asset-drag-source:nth-of-type(3)');
    await page.screenshot({ path: join(screenshotDir, 'sound-search.png') });
  });
});
