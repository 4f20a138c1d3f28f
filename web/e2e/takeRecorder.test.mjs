// The take recorder in Chromium against the stand-in sidecar, which records from a fixture file
// (CI has no capture device): a take is recorded, played back through the preview player and its
// similar sounds open in the tab that searched. The stand-in refuses paths that are not its takes
// and a second start while recording. A screenshot goes to web/test-results/.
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
