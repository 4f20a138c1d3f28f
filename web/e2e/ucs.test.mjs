// UCS in Chromium against the stand-in sidecar: a database is classified from the sidebar's
// "AI classify into UCS" entry in local mode, the job is paused and resumed in its progress card,
// and the inspector's UCS browser and unclassified count change with the written categories.
// Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, sidecarRequestJson, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');

describe('UCS classification in Chromium', { timeout: 240000 }, () => {
  let sounds;
  let sidecar;
  let browser;
  let page;

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    // Four names the local matcher knows, one it cannot place.
    sounds = await writeSoundFolder(['Door Wood Slam', 'Glass Break Bottle', 'Footsteps Human Gravel', 'Whoosh Fast', 'Take 12']);
    // Each sound waits for a step the test grants, so the job is paused where the test left it.
    sidecar = await startSidecar({ library: [sounds.dir], args: ['--test-ucs-steps'] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await sounds?.remove();
  });

  const unclassified = () => page.locator('.sound-inspector-unclassified').textContent();
  const category = (name) => page.locator(`.ucs-category[data-category="${name}"]`);
  const card = () => page.getByRole('region', { name: 'UCS classification job' });
  /** Lets the stepped job classify `count` more sounds. */
  const grantUcsSteps = (count) => sidecarRequestJson(sidecar, '/test/ucs/steps', { method: 'POST', body: JSON.stringify({ count }) });

  it('classifies a database and the counts change', async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:toggle-inspector')));
    await page.locator('.sound-inspector').getByRole('tab', { name: 'UCS' }).click();
    await eventually(async () => (await unclassified()) === 'UCS · Unclassified (5)', 'five unclassified sounds');
    await category('DOORS').waitFor();
    assert.equal((await category('DOORS').textContent()).trim(), 'DODOORS');

    await page.locator('.ds-database-row', { hasText: basename(sounds.dir) }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'AI classify into UCS' }).click();
    const dialog = page.getByRole('dialog', { name: 'AI classify into UCS' });
    await dialog.waitFor();
    assert.equal(await dialog.getByRole('radio', { name: /Local mode/ }).isChecked(), true);
    await page.screenshot({ path: join(screenshotDir, 'ucs-start-dialog.png') });
    const start = dialog.getByRole('button', { name: 'Start classification' });
    await eventually(() => start.isEnabled(), 'the start button once the active job is known');
    await start.click();
    await dialog.waitFor({ state: 'detached' });

    // Progress streams in; the job pauses after the current sound and goes on after Resume.
    await grantUcsSteps(2);
    await eventually(async () => /Classifying · 2 \/ 5/.test(await card().textContent()), 'the job under way');
    await card().getByRole('button', { name: 'Pause' }).click();
    await eventually(async () => (await card().textContent()).includes('Paused ·'), 'the job paused');
    const pausedAt = await card().locator('.ucs-job-status').textContent();
    // The rest of the sounds may be classified now, yet a paused job stands still.
    await grantUcsSteps(3);
    await page.waitForTimeout(1200);
    assert.equal(await card().locator('.ucs-job-status').textContent(), pausedAt);
    assert.match(pausedAt, /2 \/ 5/);
    assert.match(await page.locator('.ds-runtime-tasks').textContent(), /UCS · .*Paused · \d+%/);
    await page.screenshot({ path: join(screenshotDir, 'ucs-job-paused.png') });
    await card().getByRole('button', { name: 'Resume' }).click();

    await eventually(async () => (await card().textContent()).includes('Classification complete · 5 / 5'), 'the job complete');
    assert.match(await card().textContent(), /Classified 4 · Skipped 1 · Failed 0/);
    await eventually(async () => (await unclassified()) === 'UCS · Unclassified (1)', 'one sound left unclassified');
    await eventually(async () => (await category('DOORS').textContent()).trim() === 'DODOORS1', 'a sound counted under DOORS');
    await category('DOORS').click();
    const chip = page.locator('.ucs-subcategory-chip', { hasText: 'DOORWood' });
    assert.equal(await chip.isEnabled(), true);
    assert.equal(await page.locator('.ucs-subcategory-chip', { hasText: 'DOORMetl' }).isEnabled(), false);
    await page.screenshot({ path: join(screenshotDir, 'ucs-browser-counts.png') });

    // Opening the subcategory searches it.
    await chip.click();
    const rowNames = () => page.$$eval('tr.sound-asset-drag-source td[data-column="name"]', (cells) => cells.map((cell) => cell.textContent));
    await eventually(async () => JSON.stringify(await rowNames()) === JSON.stringify(['Door Wood Slam.wav']), 'the subcategory search');
    assert.match(await page.locator('.source-tab.active').textContent(), /UCS · DOORS \/ WOOD/);
    // The count is the filtered search's, not the sum over the databases.
    await eventually(async () => (await page.locator('.sound-scope-count').textContent()) === '1 results', 'the subcategory count');

    // On that UCS tab the browser still counts every category, and another subcategory opens its own tab.
    await eventually(async () => (await category('GLASS').textContent()).trim() === 'GLGLASS1', 'GLASS counted on the DOORS tab');
    await category('GLASS').click();
    const glassChip = page.locator('.ucs-subcategory-chip:not([disabled])').first();
    await glassChip.click();
    await eventually(async () => /UCS · GLASS \//.test(await page.locator('.source-tab.active').textContent()), 'the GLASS subcategory tab');
    await eventually(async () => JSON.stringify(await rowNames()) === JSON.stringify(['Glass Break Bottle.wav']), 'the GLASS subcategory search');
    // The open category's title searches all of it; the review buttons open their searches.
    await page.getByRole('button', { name: 'Search all of GLASS' }).click();
    await eventually(async () => (await page.locator('.source-tab.active').textContent()).includes('UCS · GLASS') && !(await page.locator('.source-tab.active').textContent()).includes('/'), 'the GLASS category tab');
    await page.locator('.sound-inspector-review', { hasText: 'UCS · AI Review' }).click();
    await eventually(async () => (await page.locator('.source-tab.active').textContent()).includes('UCS · AI Review'), 'the AI review tab');
    await eventually(async () => (await rowNames()).length === 4, 'the four classified sounds under review');
    await page.screenshot({ path: join(screenshotDir, 'ucs-review-tabs.png') });

    // Dismissed, the job stays away after a reload.
    await card().getByRole('button', { name: 'Dismiss' }).click();
    await card().waitFor({ state: 'detached' });
    await page.reload();
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    await page.waitForTimeout(1000);
    assert.equal(await card().count(), 0);
  });
});
