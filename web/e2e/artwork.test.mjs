// Sound artwork in Chromium against the stand-in sidecar: thumbnails while scrolling (and none
// asked for sounds without artwork), thumbnails from the page's database after a reload, one
// gallery card for sounds sharing a picture that opens their group, its tab activated again
// (from a card without a request, from the waveform's picture keeping the selected sound), and
// the queued caption of a slow picture. A screenshot goes to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { colourOf, pngBytes } from './fixtures/pngFiles.mjs';
import { wavBytes, writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const pad = (i) => String(i + 1).padStart(3, '0');
// By name: 40 with pictures of their own, 40 without, 12 sharing the folder's cover.
const own = Array.from({ length: 40 }, (_, i) => `Bird Call ${pad(i)}`);
const plain = Array.from({ length: 40 }, (_, i) => `Creek Water ${pad(i)}`);
const shared = Array.from({ length: 12 }, (_, i) => `Temple Bell ${pad(i)}`);

const imageRequest = (url) => /\/sound-library\/(assets\/\d+\/image\?|images\/batch)/.test(url);

async function writeLibrary() {
  const folder = await writeSoundFolder([...own, ...plain]);
  for (const [i, name] of own.entries()) await writeFile(join(folder.dir, `${name}.png`), pngBytes(colourOf(i)));
  await mkdir(join(folder.dir, 'Temple'), { recursive: true });
  for (const name of shared) await writeFile(join(folder.dir, 'Temple', `${name}.wav`), wavBytes());
  await writeFile(join(folder.dir, 'Temple', 'cover.png'), pngBytes([200, 160, 40]));
  return folder;
}

/** Scrolls the result table from top to bottom and back, a screenful at a time. */
async function scrollThrough(page) {
  await page.evaluate(async () => {
    const table = document.querySelector('.sound-table');
    const pause = () => new Promise((resolve) => setTimeout(resolve, 120));
    for (table.scrollTop = 0; table.scrollTop + table.clientHeight < table.scrollHeight - 1; table.scrollTop += table.clientHeight) await pause();
    await pause();
    for (; table.scrollTop > 0; table.scrollTop -= table.clientHeight) await pause();
  });
}

const thumbnailStates = (page) =>
  page.$$eval('tr.sound-asset-drag-source', (rows) =>
    rows.map((row) => ({
      name: row.querySelector('td[data-column="name"]')?.textContent ?? '',
      state: row.querySelector('.sound-image-thumb')?.getAttribute('data-image-state'),
      painted: (() => {
        const image = row.querySelector('.sound-image-thumb img');
        return Boolean(image && image.complete && image.naturalWidth > 0);
      })(),
    })),
  );

async function waitForPaintedThumbnails(page, prefix) {
  await page.waitForFunction(
    (start) => {
      // The rows in view (the table also renders ten rows beyond each edge, not yet near).
      const view = document.querySelector('.sound-table').getBoundingClientRect();
      const rows = [...document.querySelectorAll('tr.sound-asset-drag-source')].filter((row) => {
        const box = row.getBoundingClientRect();
        return box.bottom > view.top + 40 && box.top < view.bottom && row.querySelector('td[data-column="name"]')?.textContent.startsWith(start);
      });
      return rows.length > 0 && rows.every((row) => row.querySelector('.sound-image-thumb img')?.naturalWidth > 0);
    },
    prefix,
    { timeout: 20000 },
  );
}

/** Waits until the table lists the twelve sounds that share the temple's cover. */
const waitForTempleGroupRows = (page) =>
  page.waitForFunction(
    () => {
      const names = [...document.querySelectorAll('tr.sound-asset-drag-source td[data-column="name"]')].map((cell) => cell.textContent);
      return names.length === 12 && names.every((name) => name.startsWith('Temple Bell'));
    },
    null,
    { timeout: 20000 },
  );

describe('sound artwork in Chromium', { timeout: 240000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  const requests = [];
  const idsByName = new Map();

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await writeLibrary();
    sidecar = await startSidecar({ library: [folder.dir] });
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}/sound-library/search?pageSize=200`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
    for (const record of (await answer.json()).records) idsByName.set(record.name.replace(/\.wav$/, ''), record.id);
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
    browser.context.on('request', (request) => {
      if (imageRequest(request.url())) requests.push({ url: request.url(), body: request.postData() });
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('tr.sound-asset-drag-source');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await folder?.remove();
  });

  it('shows thumbnails while scrolling and asks nothing for sounds without artwork', async () => {
    await waitForPaintedThumbnails(page, 'Bird Call');
    await scrollThrough(page);
    await page.evaluate(() => (document.querySelector('.sound-table').scrollTop = 0));
    await waitForPaintedThumbnails(page, 'Bird Call');
    await page.screenshot({ path: join(screenshotDir, 'artwork-thumbnails.png') });

    const askedIds = new Set();
    for (const request of requests) {
      const single = /assets\/(\d+)\/image/.exec(request.url);
      if (single) askedIds.add(Number(single[1]));
      if (request.body) for (const id of JSON.parse(request.body).assetIds ?? []) askedIds.add(id);
    }
    for (const name of plain) assert.ok(!askedIds.has(idsByName.get(name)), `no image request for ${name}`);
    assert.ok(askedIds.has(idsByName.get('Bird Call 001')));
    // Batches carry the thumbnails: far fewer requests than pictures.
    assert.ok(requests.some((request) => request.url.includes('/images/batch')));
    const states = await thumbnailStates(page);
    for (const row of states.filter((row) => row.name.startsWith('Creek Water'))) {
      assert.equal(row.state, 'idle', row.name);
      assert.equal(row.painted, false);
    }
  });

  it('takes thumbnails from the page database after a reload, without asking the sidecar', async () => {
    requests.length = 0;
    await page.reload();
    await page.waitForSelector('tr.sound-asset-drag-source');
    await waitForPaintedThumbnails(page, 'Bird Call');
    assert.deepEqual(requests, []);
  });

  it('shows one gallery card for sounds sharing a picture, which opens their group; the next artworks page comes when scrolled to', async (t) => {
    // The Images tab asks for the first artworks page; the next one only once its end is in view.
    const artworksPages = [];
    const onArtworks = (request) => {
      const url = new URL(request.url());
      if (url.pathname === '/sound-library/artworks') artworksPages.push(url.searchParams.get('cursor'));
    };
    browser.context.on('request', onArtworks);
    t.after(() => browser.context.off('request', onArtworks));
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:toggle-inspector')));
    await page.click('.sound-inspector-tabs button:has-text("Images")');
    const sharedCard = page.locator('button.artwork-gallery-card[aria-label^="Show sounds using the image for Temple Bell"]');
    await sharedCard.waitFor({ timeout: 20000 });
    await page.waitForFunction(() => document.querySelectorAll('button.artwork-gallery-card').length >= 41, null, { timeout: 20000 });
    assert.equal(await sharedCard.count(), 1);
    assert.equal(await page.locator('button.artwork-gallery-card').count(), 41);
    // Only the cards near the inspector's visible area load their pictures: the far end of the
    // grid waits until the inspector is scrolled to it.
    const scroller = page.locator('aside.sound-inspector');
    await page.waitForFunction(() => document.querySelector('button.artwork-gallery-card:not([disabled])') !== null, null, { timeout: 20000 });
    await page.waitForTimeout(1500);
    const shownBefore = await page.locator('button.artwork-gallery-card:not([disabled])').count();
    assert.ok(shownBefore < 41, `${shownBefore} of 41 cards loaded before scrolling`);
    assert.equal(await page.locator('button.artwork-gallery-card').last().isDisabled(), true, 'the last card waits');
    assert.deepEqual(artworksPages, [null], 'only the first artworks page (24 of the 41 pictures) before scrolling');
    await page.screenshot({ path: join(screenshotDir, 'artwork-gallery.png') });
    await eventually(async () => {
      await scroller.evaluate((element) => element.scrollBy(0, element.clientHeight));
      return (await page.locator('button.artwork-gallery-card:not([disabled])').count()) === 41;
    }, 'every card loaded after scrolling through the inspector');
    await eventually(() => artworksPages.length === 2 && artworksPages[1], 'the second artworks page, asked for by its cursor');
    await scroller.evaluate((element) => (element.scrollTop = 0));

    await sharedCard.click();
    await waitForTempleGroupRows(page);
    assert.ok(await page.locator('.sound-tab-strip, [role="tablist"]').first().textContent().then((text) => text.includes('Image · Temple Bell')));
    assert.equal(await page.textContent('.sound-scope-count'), '12 results');
  });

  it('comes back to an image-group tab keeping the selection, without fetching a group a tab already shows', async () => {
    const groupRequests = [];
    const countGroupRequests = (request) => {
      if (/\/sound-library\/assets\/\d+\/image-group/.test(request.url())) groupRequests.push(request.url());
    };
    browser.context.on('request', countGroupRequests);
    try {
      const tabNamed = (name) => page.locator('.source-tabs [role="tab"]', { hasText: name });
      const selectedName = () => page.textContent('tr.sound-asset-drag-source.selected td[data-column="name"]');
      await tabNamed('New search').click();
      await page.waitForSelector('td[data-column="name"]:has-text("Bird Call 001")', { timeout: 20000 });
      // A gallery card of a group that a tab shows activates that tab at once.
      await page.click('.sound-inspector-tabs button:has-text("Images")');
      await page.locator('button.artwork-gallery-card[aria-label^="Show sounds using the image for Temple Bell"]').click();
      await page.waitForSelector('.source-tabs [role="tab"][aria-selected="true"]:has-text("Image · Temple Bell")');
      assert.deepEqual(groupRequests, []);
      assert.equal(await page.locator('.source-tabs [role="tab"]', { hasText: 'Image · Temple Bell' }).count(), 1);

      // The waveform's picture opens the group of the selected sound: its tab comes up with that sound still selected.
      await tabNamed('New search').click();
      const bell = page.locator('td[data-column="name"]', { hasText: 'Temple Bell 005' });
      await eventually(async () => {
        await page.evaluate(() => document.querySelector('.sound-table').scrollBy(0, 300));
        return (await bell.count()) > 0;
      }, 'the row of Temple Bell 005');
      await bell.click();
      await eventually(async () => (await selectedName())?.startsWith('Temple Bell 005'), 'Temple Bell 005 selected');
      await page.locator('.sound-waveform-artwork button[aria-label^="Show sounds using the image for Temple Bell 005"]').click({ timeout: 20000 });
      await page.waitForSelector('.source-tabs [role="tab"][aria-selected="true"]:has-text("Image · Temple Bell")');
      assert.equal(groupRequests.length, 1, 'the selected sound names no group: it is asked for');
      await waitForTempleGroupRows(page);
      assert.ok((await selectedName())?.startsWith('Temple Bell 005'), `still selected: ${await selectedName()}`);
      assert.equal(await page.locator('tr.sound-asset-drag-source.selected').count(), 1);
      await page.screenshot({ path: join(screenshotDir, 'artwork-image-group-tab.png') });
    } finally {
      browser.context.off('request', countGroupRequests);
    }
  });

  it('captions a slow picture as queued until it arrives', async () => {
    const id = idsByName.get('Bird Call 007');
    // The picture is held until the test has seen its caption, however slow the machine.
    let releasePicture;
    const pictureHeld = new Promise((resolve) => {
      releasePicture = resolve;
    });
    await page.route(new RegExp(`/sound-library/assets/${id}/image\\?size=480`), async (route) => {
      await pictureHeld;
      await route.continue().catch(() => undefined);
    });
    await page.click('.sound-inspector-tabs button:has-text("Metadata")');
    // Back to the first search tab, which lists the birds.
    await page.click('text=New search');
    await page.waitForSelector('td[data-column="name"]:has-text("Bird Call 007")', { timeout: 20000 });
    await page.click('td[data-column="name"]:has-text("Bird Call 007")');
    await page.waitForSelector('.sound-image-inspector[data-image-state="delayed"] >> text=IMAGE QUEUED', { timeout: 10000 });
    await page.screenshot({ path: join(screenshotDir, 'artwork-queued.png') });
    assert.equal(await page.locator('.sound-image-inspector[data-image-state="ready"]').count(), 0, 'no picture before it is sent');
    releasePicture();
    await page.waitForSelector('.sound-image-inspector[data-image-state="ready"] img', { timeout: 15000 });
    await page.screenshot({ path: join(screenshotDir, 'artwork-inspector.png') });
  });
});
