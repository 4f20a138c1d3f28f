// The sound-learning tab in Chromium on the shipped main page with the test host shim and the
// stand-in sidecar: an export written through write_text_file under the UTC date's name, cleared,
// imported again through progress and its report, and committed, which changes the statistics;
// an import cancelled while matching closes quietly; in a plain browser the export downloads and
// a chosen file is imported.
// Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';
import { eventually, launchWithEndpoint, openProbePage, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');
// Half an hour after midnight in Tokyo is still the previous day in UTC.
const fixedClock = new Date('2026-03-06T00:30:00+09:00');
const exportName = 'sound-learning-2026-03-05.qblearn';

function learningFile(choices) {
  return JSON.stringify({ format: 'quillarby.sound-learning', version: 1, exportId: `seed-${choices.length}`, profileId: 'profile-elsewhere', choices, layouts: [{ tracks: 2 }] });
}

describe('sound learning in Chromium', { timeout: 240000 }, () => {
  let sounds;
  let folder;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();
  const written = [];
  const saveDialogs = [];
  const openAnswers = [];
  const sidecarFetch = (path, init = {}) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, { ...init, headers: { Authorization: `Bearer ${sidecar.token}`, ...(init.headers ?? {}) } });
  const content = () => page.locator('.preferences-content');
  const decisions = () => content().locator('[data-metric="decisions"] .learning-metric-value').textContent();
  const dialog = () => page.getByRole('alertdialog');
  const shoot = (name) => page.screenshot({ path: join(screenshotDir, `learning-${name}.png`) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await mkdtemp(join(tmpdir(), 'quillarby-learning-'));
    sounds = await writeSoundFolder(['door creak', 'rain loop', 'wind gust']);
    sidecar = await startSidecar({ library: [sounds.dir] });
    endpoint.set(sidecar);
    // A profile with choices: an import of three of this library's sounds and one taste.
    const seed = learningFile([
      { path: join(sounds.dir, 'door creak.wav'), name: 'door creak.wav', weight: 2 },
      { path: join(sounds.dir, 'rain loop.wav'), name: 'rain loop.wav', weight: 2 },
      { path: '/elsewhere/wind gust.wav', name: 'wind gust.wav', size: 1 },
      { tags: ['wood'] },
    ]);
    const started = await (await sidecarFetch('/chat/personalization/imports?name=seed.qblearn', { method: 'POST', body: seed })).json();
    await eventually(async () => (await (await sidecarFetch(`/chat/personalization/imports/${started.job.jobId}`)).json()).job.state === 'ready', 'the seed import');
    await sidecarFetch(`/chat/personalization/imports/${started.job.jobId}/commit`, { method: 'POST' });

    browser = await launchWithEndpoint(endpoint);
    await browser.context.clock.setFixedTime(fixedClock);
    browser.host.setCommand('plugin:dialog|save', (args) => {
      saveDialogs.push(args.options);
      return join(folder, args.options.defaultPath);
    });
    browser.host.setCommand('write_text_file', async ({ path, contents }) => {
      written.push(path);
      await writeFile(path, contents);
      return null;
    });
    browser.host.setCommand('plugin:dialog|open', () => openAnswers.shift() ?? null);
    page = await openWorkbench(browser.context);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await page.locator('.preferences-tab', { hasText: 'Sound learning' }).click();
    await content().locator('.learning-settings').waitFor({ timeout: 60000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await sounds?.remove();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it('exports through the save dialog and write_text_file, named by the UTC date', async () => {
    assert.equal(await decisions(), '4 decisions');
    await shoot('tab');
    await content().getByRole('button', { name: 'Export data' }).click();
    await dialog().getByRole('button', { name: 'Export' }).click();
    await eventually(() => written.length === 1, 'the written export');
    assert.equal(saveDialogs[0].defaultPath, exportName);
    assert.deepEqual(saveDialogs[0].filters, [{ name: 'Quillarby sound learning', extensions: ['qblearn'] }]);
    const exported = JSON.parse(await readFile(written[0], 'utf8'));
    assert.equal(exported.choices.length, 4);
    await dialog().waitFor({ state: 'detached' });
  });

  it('imports that export after clearing: progress, report, and commit changes the statistics', async () => {
    await content().getByRole('button', { name: 'Clear preferences' }).click();
    await shoot('reset-dialog');
    await dialog().getByRole('button', { name: 'Clear preferences' }).click();
    await eventually(async () => (await decisions()) === '0 decisions', 'the cleared statistics');
    assert.equal(await content().getByRole('button', { name: 'Clear preferences' }).isDisabled(), true);

    openAnswers.push(written[0]);
    await content().getByRole('button', { name: 'Import data' }).click();
    await page.getByRole('alertdialog', { name: 'Import personal learning data?' }).waitFor();
    const report = async (label) => dialog().locator(`[data-report="${label}"] dd`).textContent();
    assert.equal(await report('importExact'), '3 sounds');
    assert.equal(await report('importTasteOnly'), '1 sounds');
    assert.equal(await report('importLayouts'), '1');
    await dialog().getByText('This data was exported from this computer and will be restored at its original weight.').waitFor();
    await shoot('import-report');
    await dialog().getByRole('button', { name: 'Import' }).click();
    await dialog().waitFor({ state: 'detached' });
    await eventually(async () => (await decisions()) === '4 decisions', 'the restored statistics');
  });

  it('closes quietly when an import is cancelled while matching', async () => {
    const many = Array.from({ length: 8000 }, (_, index) => ({ path: `/elsewhere/${index}.wav`, name: `${index}.wav` }));
    const big = join(folder, 'big.qblearn');
    await writeFile(big, learningFile(many));
    openAnswers.push(big);
    await content().getByRole('button', { name: 'Import data' }).click();
    await page.getByRole('alertdialog', { name: 'Matching sounds…' }).waitFor();
    await eventually(async () => /\d+ \/ 8,000/.test((await dialog().textContent()) ?? ''), 'the matching progress');
    await shoot('import-matching');
    assert.equal(await dialog().getByRole('button', { name: 'Import' }).isDisabled(), true);
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    assert.equal(await content().getByRole('alert').count(), 0);
    assert.equal(await decisions(), '4 decisions');
    assert.equal(await page.locator('.prefs-window-overlay').count(), 1, 'Escape closed only the dialog');
  });

  it('downloads the export in a plain browser under the same name and imports a chosen file', async () => {
    const probePage = await openProbePage(browser.context, 'learningExport', 'learningExportProbe');
    const [download] = await Promise.all([probePage.waitForEvent('download'), probePage.evaluate(() => window.learningExportProbe.download())]);
    assert.equal(download.suggestedFilename(), exportName);
    const saved = join(folder, 'downloaded.qblearn');
    await download.saveAs(saved);
    const exported = await readFile(saved, 'utf8');
    assert.equal(JSON.parse(exported).format, 'quillarby.sound-learning');

    // A chosen file is sent as its bytes, its name cut to 255 characters.
    const longName = `${'n'.repeat(300)}.qblearn`;
    const job = await probePage.evaluate(([text, name]) => window.learningExportProbe.importFile(text, name), [exported, longName]);
    assert.equal(job.name, 'n'.repeat(255));
    const ready = await eventually(async () => {
      const polled = await probePage.evaluate((id) => window.learningExportProbe.poll(id), job.jobId);
      return polled.state === 'ready' ? polled : null;
    }, 'the browser import');
    assert.equal(ready.report.matched.path, 3);
    assert.equal(ready.report.restore, true);
    await probePage.close();
  });
});
