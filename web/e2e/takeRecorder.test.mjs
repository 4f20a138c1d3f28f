// The take recorder in Chromium against the stand-in sidecar, which records from a fixture file
// (CI has no capture device): a take is recorded, played back through the preview player and its
// similar sounds open in the tab that searched; a take search overtaken by a new search or a new
// database scope delivers nothing, nor does one overtaken by a find similar in its tab; Cancel is
// not offered while a stop runs (the widget reads "Saving..."), so the take is kept; the record
// button is red only while recording. The stand-in refuses paths that are not its takes and a
// second start while recording. A screenshot goes to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { wavBytes } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
// The take plays in real time while the page is driven: long enough to still be playing when a
// test, on a busy machine, has clicked its way from "Play take" to another sound.
const takeSeconds = 5;

/** Lets the held take searches go, stops holding new ones, and shows the whole library again. */
async function releaseTakeSearches(page, held, hold) {
  await page.unroute('**/sound-library/record/similar', hold);
  for (const { route } of held) await route.continue().catch(() => undefined);
  await page.fill('input[data-workbench-search="true"]', '');
  await page.press('input[data-workbench-search="true"]', 'Enter');
  await page.waitForSelector('tr.sound-asset-drag-source');
}

describe('take recorder in Chromium', { timeout: 180000 }, () => {
  let fixtureDir;
  let sidecar;
  let browser;
  let page;
  const plays = [];
  const call = (path, init = {}) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'X-Request-ID': `t-${Date.now()}`, 'Content-Type': 'application/json', ...(init.headers ?? {}) },
    });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    fixtureDir = await mkdtemp(join(tmpdir(), 'quillarby-take-input-'));
    const input = join(fixtureDir, 'input.wav');
    // The tone outlasts the longest take (the page stops one at 10 s), so the live level holds for
    // as long as a take records.
    await writeFile(input, wavBytes({ samples: 48000 * 12, frequency: 330 }));
    sidecar = await startSidecar({ args: [`--test-record-input=${input}`] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    browser.context.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/audio-preview/play')) plays.push(JSON.parse(request.postData() ?? '{}'));
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('tr.sound-asset-drag-source', { timeout: 20000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (fixtureDir) await rm(fixtureDir, { recursive: true, force: true });
  });

  it('records a take from the input, plays it back and opens its similar sounds in the tab', async () => {
    const started = page.waitForResponse((response) => response.request().method() === 'POST' && response.url().endsWith('/sound-library/record/start'));
    await page.click('button[aria-label="Record a take"]');
    await page.waitForSelector('.take-recorder.armed');
    // The widget is armed from the click on; the page's own start is answered before a second one goes.
    assert.equal((await started).status(), 200);
    // While recording, a second start is refused.
    const again = await call('/sound-library/record/start', { method: 'POST', body: JSON.stringify({ maxSeconds: 10 }) });
    assert.equal(again.status, 409);
    await eventually(async () => {
      const status = await (await call('/sound-library/record/status')).json();
      return status.active && status.duration > 1 && status.level > 0.1 && status.peaks.length > 10;
    }, 'a second of live level and peaks');
    await page.screenshot({ path: join(screenshotDir, 'take-recorder-recording.png') });
    await eventually(async () => (await (await call('/sound-library/record/status')).json()).duration >= takeSeconds, `a take of ${takeSeconds} s`);
    await page.click('button[aria-label="Stop recording"]');
    await page.waitForSelector('.take-recorder__status:has-text("Take ")');
    const takeName = await page.textContent('.take-recorder__status');
    assert.match(takeName, /^Take .*\.wav$/);

    // The take's audio comes through the record preview as an object URL for the muted clock.
    await eventually(() => page.$eval('.take-recorder audio', (audio) => audio.src.startsWith('blob:')), 'the take preview URL');
    await page.waitForSelector('button[aria-label="Play take"]:not([disabled])');
    const before = plays.length;
    await page.click('button[aria-label="Play take"]');
    await eventually(() => plays.length === before + 1, 'the take play request');
    const play = plays.at(-1);
    assert.equal(play.owner, 'sounds');
    assert.ok(play.path.startsWith(sidecar.appDir) && play.path.endsWith(takeName), play.path);
    assert.equal(play.startSeconds, 0);
    const status = await (await call('/audio-preview/status')).json();
    assert.equal(status.owner, 'sounds');
    assert.ok(['starting', 'playing', 'stopped'].includes(status.state), JSON.stringify(status));

    await page.click('button[aria-label="Search similar sounds from this take"]');
    await page.waitForSelector('.source-tab.active button:has-text("Take: ")');
    await page.waitForSelector('tr.sound-asset-drag-source');
    const rows = await page.$$eval('tr.sound-asset-drag-source', (list) => list.length);
    assert.equal(rows, 5, 'every demo sound, ranked');
    assert.equal(await page.$$eval('.source-tab', (tabs) => tabs.length), 1, 'the results went into the tab that searched');
    await page.screenshot({ path: join(screenshotDir, 'take-recorder-similar.png') });
  });

  it('drops the answer of a take search overtaken by a new search, and ends one on a new database scope', async () => {
    /** Held take searches, each with the end of its request (an answer or the page's abort). */
    const held = [];
    const hold = (route) => {
      const request = route.request();
      const ended = (event) => page.waitForEvent(event, { predicate: (done) => done === request, timeout: 0 });
      held.push({ route, settled: Promise.race([ended('requestfinished'), ended('requestfailed')]) });
    };
    await page.route('**/sound-library/record/similar', hold);
    const match = page.locator('button[aria-label="Search similar sounds from this take"]');
    const rowNames = () => page.$$eval('tr.sound-asset-drag-source td[data-column="name"]', (cells) => cells.map((cell) => cell.textContent));
    const activeTabName = () => page.locator('.source-tab.active [role="tab"]').textContent();
    try {
      await match.click();
      await eventually(() => held.length === 1, 'the held take search');
      await page.waitForSelector('.take-recorder__status:has-text("Analyzing...")');
      await page.fill('input[data-workbench-search="true"]', 'zzznothing');
      await page.press('input[data-workbench-search="true"]', 'Enter');
      await eventually(async () => (await activeTabName()) === 'Search: zzznothing' && (await rowNames()).length === 0, 'the new search without results');
      // The overtaken search ends; its answer, were it sent, would go nowhere.
      await page.waitForSelector('.take-recorder__status:has-text("Take ")');
      await held[0].route.continue().catch(() => undefined);
      await held[0].settled;
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await activeTabName(), 'Search: zzznothing');
      assert.deepEqual(await rowNames(), []);

      // A new database scope ends a running take search too.
      await match.click();
      await eventually(() => held.length === 2, 'the second held take search');
      const database = page.locator('.ds-database-row .database-check').first();
      await database.click();
      await held[1].settled;
      await page.waitForSelector('.take-recorder__status:has-text("Take ")');
      await database.click();
      await page.waitForSelector('.ds-database-row .database-check.checked');
      assert.equal(await activeTabName(), 'Search: zzznothing');
      assert.equal(await page.locator('.ds-toast', { hasText: 'similarity search failed' }).count(), 0, 'no failure is reported');
    } finally {
      await releaseTakeSearches(page, held, hold);
    }
  });

  it('gives the tab to a find similar started while a take search runs, whose late answer goes nowhere', async () => {
    const held = [];
    const hold = (route) => held.push({ route, failed: false });
    const onFailed = (request) => {
      for (const entry of held) if (entry.route.request() === request) entry.failed = true;
    };
    page.on('requestfailed', onFailed);
    await page.route('**/sound-library/record/similar', hold);
    const activeTabName = () => page.locator('.source-tab.active [role="tab"]').textContent();
    try {
      await page.locator('tr.sound-asset-drag-source').nth(1).click();
      await page.click('button[aria-label="Search similar sounds from this take"]');
      await eventually(() => held.length === 1, 'the held take search');
      await page.locator('.find-similar-control__run').click();
      // The take search is given up for the newer search; the tab shows that one's sounds.
      await eventually(() => held[0].failed, 'the take search given up');
      await eventually(async () => /^Similar: /.test(await activeTabName()), 'the find-similar results in the tab');
      await page.waitForSelector('.take-recorder__status:has-text("Take ")');
      assert.equal(await page.locator('.ds-toast', { hasText: 'similarity search failed' }).count(), 0, 'no failure is reported');
    } finally {
      page.off('requestfailed', onFailed);
      await releaseTakeSearches(page, held, hold);
    }
  });

  it('offers no Cancel while a stop runs, so the stopped take is kept; the record button is red only while recording', async () => {
    const record = page.locator('.take-recorder__record');
    const colour = () => record.evaluate((button) => getComputedStyle(button).color);
    const idleColour = await colour();
    assert.notEqual(idleColour, 'rgb(224, 72, 60)', 'not red while idle');
    let releaseStop;
    const stopHeld = new Promise((resolve) => (releaseStop = resolve));
    const holdStop = async (route) => {
      await stopHeld;
      await route.continue().catch(() => undefined);
    };
    await page.route('**/sound-library/record/stop', holdStop);
    const cancels = [];
    const onRequest = (request) => request.url().endsWith('/sound-library/record/cancel') && cancels.push(request.url());
    browser.context.on('request', onRequest);
    try {
      await page.click('button[aria-label="Record a take"]');
      await page.waitForSelector('.take-recorder.armed button[aria-label="Cancel recording"]:not([disabled])');
      assert.equal(await colour(), 'rgb(224, 72, 60)', 'red while recording');
      await page.click('button[aria-label="Stop recording"]');
      // The sidecar has not heard the stop yet, so its status still says recording.
      await page.waitForSelector('.take-recorder__record[disabled]');
      const cancel = page.locator('button[aria-label="Cancel recording"]');
      assert.equal(await cancel.isDisabled(), true, 'Cancel is not offered while the stop runs');
      assert.equal(await page.textContent('.take-recorder__status'), 'Saving...', 'the stop being sent, not the running clock');
      await cancel.dispatchEvent('click');
      releaseStop();
      await page.waitForSelector('.take-recorder__status:has-text("Take ")');
      assert.deepEqual(cancels, []);
      assert.equal(await page.locator('.take-recorder__status', { hasText: 'Recording error' }).count(), 0);
      assert.equal(await page.isDisabled('button[aria-label="Play take"]'), false, 'the take is kept');
      assert.equal(await colour(), idleColour);
    } finally {
      releaseStop();
      browser.context.off('request', onRequest);
      await page.unroute('**/sound-library/record/stop', holdStop);
    }
  });

  it('is 44 % of the transport bar wide, at most 462 px', async () => {
    for (const width of [1280, 900]) {
      await page.setViewportSize({ width, height: 820 });
      const bar = await page.$eval('.sound-transport-bar', (element) => {
        const style = getComputedStyle(element);
        return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      });
      const widget = await page.locator('.take-recorder').boundingBox();
      assert.ok(Math.abs(widget.width - Math.min(462, bar * 0.44)) < 1, `${widget.width} of ${bar} at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 820 });
  });

  it('stops a playing take when another sound is selected with auto-play off', async () => {
    // As the setting's switch does: stored, and told to the pages that follow it.
    const setAutoPlay = (enabled) =>
      page.evaluate((on) => {
        localStorage.setItem('quillarby.designShell.autoPlay', String(on));
        window.dispatchEvent(new CustomEvent('quillarby:auto-play-changed', { detail: { enabled: on } }));
      }, enabled);
    await setAutoPlay(false);
    const stops = [];
    const onRequest = (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/audio-preview/stop')) stops.push(JSON.parse(request.postData() ?? '{}'));
    };
    browser.context.on('request', onRequest);
    try {
      await page.waitForSelector('button[aria-label="Play take"]:not([disabled])');
      const before = plays.length;
      await page.click('button[aria-label="Play take"]');
      await eventually(() => plays.length === before + 1, 'the take play request');
      await page.waitForSelector('button[aria-label="Stop take preview"]');
      const other = await page.$$eval('tr.sound-asset-drag-source', (rows) => rows.findIndex((row) => !row.classList.contains('selected')));
      await page.locator('tr.sound-asset-drag-source').nth(other).locator('td[data-column="name"]').click();
      await eventually(() => stops.length > 0, 'a stop of the take preview');
      await page.waitForSelector('button[aria-label="Play take"]');
      assert.equal(plays.length, before + 1, 'nothing else was played');
      assert.equal(stops.at(-1).owner, 'sounds');
    } finally {
      browser.context.off('request', onRequest);
      await setAutoPlay(true);
      await page.evaluate(() => localStorage.removeItem('quillarby.designShell.autoPlay'));
    }
  });

  it('reads only its own takes', async () => {
    const library = sidecar.library[0];
    const other = await call(`/sound-library/record/preview?path=${encodeURIComponent(join(library, 'Noise Burst.wav'))}`);
    assert.equal(other.status, 403);
    const similar = await call('/sound-library/record/similar', { method: 'POST', body: JSON.stringify({ path: '/etc/passwd', databaseIds: null, top: 10 }) });
    assert.equal(similar.status, 403);
    const status = await (await call('/sound-library/record/status')).json();
    assert.equal(status.active, false);
  });
});
