// The sound library's transport in Chromium against the stand-in sidecar over the demo library
// (previews on its silent clock): selecting a row draws its waveform and plays it with a moving
// playhead; a looped selection comes round again; Auto Play switched off before the library is
// first shown holds where storage keeps nothing. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');
const rowNamed = (name) => `tr.sound-asset-drag-source:has(td[data-column="name"]:has-text("${name}"))`;
const playheadPercent = (page) =>
  page.$eval('.sound-waveform-playhead', (element) => Number.parseFloat(element.style.getPropertyValue('--ds-playhead-left')) || 0);

describe('sound transport in Chromium', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;
  const plays = [];

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    sidecar = await startSidecar();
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
  });

  it('draws the selected row’s waveform and plays it with a moving playhead', async () => {
    await page.click(`${rowNamed("Stereo Pad")} td[data-column="name"]`);
    await page.waitForSelector('.sound-waveform-wave[data-has-data="true"]', { timeout: 20000 });
    const lanes = await page.$$eval('.sound-waveform-svg .wave-lane-outline', (paths) => paths.map((path) => path.getAttribute('d') ?? ''));
    assert.equal(lanes.length, 2, 'a stereo sound has two lanes');
    assert.ok(lanes.every((d) => d.startsWith('M') && d.length > 100));
    const drawn = await page.$eval('.sound-waveform-svg', (svg) => svg.getBoundingClientRect().toJSON());
    const wave = await page.$eval('.sound-waveform-wave', (element) => element.getBoundingClientRect().toJSON());
    assert.deepEqual([drawn.width, drawn.height], [wave.width, wave.height], 'the drawing fills the wave');
    assert.deepEqual(await page.$$eval('.sound-lane-chip', (chips) => chips.map((chip) => chip.textContent)), ['L', 'R']);

    // Selecting a row queues auto-play: the preview starts from 0 and the playhead moves.
    await eventually(() => plays.length === 1, 'the play request');
    assert.equal(plays[0].owner, 'sounds');
    assert.ok(plays[0].path.endsWith('Stereo Pad.wav'));
    assert.equal(plays[0].startSeconds, 0);
    await page.waitForSelector('.sound-play-button[aria-pressed="true"]');
    const first = await playheadPercent(page);
    await eventually(async () => (await playheadPercent(page)) > first + 5, 'the playhead moving');
    await eventually(async () => (await page.textContent('.sound-time-current')) !== '0:00.0', 'the time text moving');
    await page.screenshot({ path: join(screenshotDir, 'sound-transport-playing.png') });

    await page.click('button[aria-label="Stop"]');
    await page.waitForSelector('.sound-play-button[aria-pressed="false"]');
  });

  it('loops a selection made on the waveform', async () => {
    const box = await page.$eval('.sound-waveform-wave', (element) => {
      const rect = element.getBoundingClientRect();
      return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
    });
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.4, y, { steps: 4 });
    await page.mouse.move(box.x + box.width * 0.5, y, { steps: 4 });
    await page.mouse.up();
    await page.waitForSelector('.wave-selection');
    await page.click('button[aria-label="Loop"]');
    await page.waitForSelector('button[aria-label="Loop"][aria-pressed="true"]');
    const before = plays.length;
    await page.click('.sound-play-button');
    await eventually(() => plays.length === before + 1, 'the looped play request');
    const request = plays.at(-1);
    assert.equal(request.loop, true);
    assert.ok(Math.abs(request.rangeStartSeconds - 0.6) < 0.05, JSON.stringify(request));
    assert.ok(Math.abs(request.endSeconds - 1.5) < 0.05, JSON.stringify(request));

    // The playhead runs to the selection's end and comes round to its start again.
    await eventually(async () => (await playheadPercent(page)) > 40, 'the playhead near the selection end', 10000);
    await eventually(async () => {
      const percent = await playheadPercent(page);
      return percent >= 19 && percent < 30;
    }, 'the playhead back at the selection start', 10000);
    assert.equal(plays.length, before + 1, 'the loop runs in the player, with no new play request');
    await page.screenshot({ path: join(screenshotDir, 'sound-transport-loop.png') });
    await page.click('button[aria-label="Stop"]');
  });

  it('plays the reversed rendering while reverse is on, from the same place', async () => {
    await page.click('button[aria-label="Loop"]');
    await page.waitForSelector('button[aria-label="Loop"][aria-pressed="false"]');
    const before = plays.length;
    await page.click('.sound-play-button');
    await eventually(() => plays.length === before + 1, 'the forward play request');
    await page.check('.sound-transport-check:has-text("Reverse") input');
    await eventually(() => plays.length === before + 2, 'the reversed play request');
    const forward = plays[before];
    const reversed = plays[before + 1];
    assert.ok(forward.path.endsWith('Stereo Pad.wav'));
    assert.notEqual(reversed.path, forward.path);
    assert.ok(reversed.path.startsWith(sidecar.appDir), `${reversed.path} is a render of the sidecar`);
    const [original, render] = await Promise.all([stat(forward.path), stat(reversed.path)]);
    assert.ok(render.size > original.size / 2, 'the render holds the whole sound');
    assert.ok(reversed.startSeconds >= forward.rangeStartSeconds - 0.01, JSON.stringify(reversed));
    await page.waitForSelector('.sound-play-button[aria-pressed="true"]');
    await page.click('button[aria-label="Stop"]');
    await page.uncheck('.sound-transport-check:has-text("Reverse") input');
  });

  it('ranks similar sounds by the descriptors of the background analysis, the same each time', async () => {
    const call = (path, init = {}) =>
      fetch(`http://127.0.0.1:${sidecar.port}${path}`, { ...init, headers: { Authorization: `Bearer ${sidecar.token}`, 'X-Request-ID': `t-${Date.now()}`, ...(init.headers ?? {}) } });
    // The descriptors come from the background analysis that follows the start-up indexing.
    await eventually(async () => {
      const { job } = await (await call('/sound-library/embedding-backfill/status')).json();
      return job && !job.running;
    }, 'the audio analysis');
    const { records } = await (await call('/sound-library/search?pageSize=100')).json();
    const pad = records.find((record) => record.path.endsWith('Stereo Pad.wav'));
    const first = await (await call(`/sound-library/assets/${pad.id}/similar?top=200&databaseIds=${pad.database_id}`)).json();
    assert.equal(first.asset.id, pad.id);
    assert.equal(first.records.length, records.length - 1, 'every other sound, the seed left out');
    const scores = first.records.map((record) => record.similarity_score);
    assert.deepEqual([...scores].sort((a, b) => b - a), scores, 'best first');
    assert.ok(scores.every((score) => score > 0 && score <= 100));
    const again = await (await call(`/sound-library/assets/${pad.id}/similar?top=2&databaseIds=${pad.database_id}`)).json();
    assert.deepEqual(again.records.map((record) => record.id), first.records.slice(0, 2).map((record) => record.id));

    const outOfRange = await call(`/sound-library/assets/${pad.id}/similar?top=0`);
    assert.equal(outOfRange.status, 422);
    const daw = await call('/sound-library/similar/daw-selection', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ requestId: 'r1', databaseIds: null, top: 200 }) });
    assert.equal(daw.status, 503);
    assert.equal((await daw.json()).error.code, 'DAW_UNAVAILABLE');
  });
});

describe('Auto Play switched off before the sound library is first shown', { timeout: 120000 }, () => {
  let sidecar;
  let browser;

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('holds where storage refuses to keep the setting', async () => {
    sidecar = await startSidecar();
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    // Storage that keeps nothing under the setting's key (full, or blocked for it).
    await browser.context.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'quillarby.designShell.autoPlay') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    const plays = [];
    browser.context.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/audio-preview/play')) plays.push(request.postData());
    });
    const page = await openWorkbench(browser.context, '/index.html?module=tools');
    await page.getByRole('button', { name: 'Open menu' }).click();
    await page.getByRole('menuitemcheckbox', { name: 'Auto Play' }).click();
    assert.equal(await page.getByRole('menuitemcheckbox', { name: 'Auto Play' }).getAttribute('aria-checked'), 'false');
    await page.getByRole('button', { name: 'Close menu' }).click();
    assert.equal(await page.evaluate(() => localStorage.getItem('quillarby.designShell.autoPlay')), null, 'nothing was stored');

    await page.getByRole('button', { name: 'Sounds', exact: true }).click();
    await page.waitForSelector('tr.sound-asset-drag-source', { timeout: 20000 });
    for (const name of ['Stereo Pad', 'Noise Burst']) {
      await page.click(`${rowNamed(name)} td[data-column="name"]`);
      await page.waitForSelector(`${rowNamed(name)}.selected`);
    }
    // The selection has reached the transport (its waveform is drawn) and nothing was played.
    await page.waitForSelector('.sound-waveform-wave[data-has-data="true"]', { timeout: 20000 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.deepEqual(plays, []);
    assert.equal(await page.getAttribute('.sound-play-button', 'aria-pressed'), 'false');
  });
});
