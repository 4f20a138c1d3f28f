// Sound imports in Chromium against the stand-in sidecar: a database made in the new-database
// dialog takes a folder dropped on the main window; the import window streams progress, pauses,
// resumes and completes, and the sounds become searchable; a cancel stops an import; a folder of
// the user's own outside the library folders is imported and scanned again; with the
// import pipeline on, the task window pages through a job's failures and a closed job stays
// dismissed after a reload. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, sidecarRequestJson, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { wavBytes, writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const searchInput = 'input[data-workbench-search="true"]';
const importWindow = (page) => page.locator('section.sound-import-window');
/** The import window's count line, "<phase> · <n> files". */
const importedCount = (page) => importWindow(page).locator('.sound-import-line > span:first-child').first();

/** Writes `count` generated sounds named "<prefix> NNN" (and `broken` unreadable ones) into a new folder. */
async function writeImportFolder(folder, prefix, count, broken = 0) {
  await mkdir(folder, { recursive: true });
  const bytes = wavBytes({ samples: 2400 });
  for (let i = 1; i <= count; i += 1) await writeFile(join(folder, `${prefix} ${String(i).padStart(3, '0')}.wav`), bytes);
  for (let i = 1; i <= broken; i += 1) await writeFile(join(folder, `Broken ${String(i).padStart(3, '0')}.wav`), 'not a sound');
  return folder;
}

async function createDatabase(page, name) {
  await page.locator('.ds-create-row').getByRole('button', { name: 'Create a Database', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Create a Database' });
  await dialog.locator('input').fill(name);
  await dialog.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.ds-toast', { hasText: `Database created: ${name}` }).waitFor({ timeout: 10000 });
}

function apiOf(sidecar) {
  return async (path) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
    return answer.json();
  };
}

describe('sound imports in Chromium', { timeout: 240000 }, () => {
  let library;
  let sidecar;
  let browser;
  let page;
  let api;
  /** Lets the stepped imports walk `count` more files. */
  const grantScanSteps = (count) => sidecarRequestJson(sidecar, '/test/scan/steps', { method: 'POST', body: JSON.stringify({ count }) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    library = await writeSoundFolder(['Existing Sound']);
    // Every file an import reads waits for a step the test grants, so the tests decide where
    // an import stands when they pause or cancel it.
    sidecar = await startSidecar({ library: [library.dir], args: ['--test-scan-steps'] });
    api = apiOf(sidecar);
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await library?.remove();
  });

  it('imports a dropped folder into a new database with progress, pause and resume, and its sounds are found', async () => {
    // Written after the start-up indexing, so only the import brings these sounds in.
    const folder = await writeImportFolder(join(library.dir, 'Incoming'), 'Import Tone', 16);
    await createDatabase(page, 'Imports');
    const { databases } = await api('/sound-library/databases');
    const created = databases.find((database) => database.name === 'Imports');
    assert.ok(created, 'the new database is listed');

    // Both databases are in scope now: a drop asks which one; Cancel starts nothing.
    const choice = page.getByRole('dialog', { name: 'Choose import database' });
    const drop = (paths) => browser.host.emit(page, 'drag-drop', { paths, position: { x: 400, y: 300 } });
    await drop([folder]);
    await choice.waitFor({ timeout: 10000 });
    assert.equal(await choice.locator('h2').textContent(), 'Import "Incoming" to database');
    const offered = await choice.locator('.sound-import-choice-list button > span:first-child').allTextContents();
    assert.deepEqual(offered.sort(), ['Imports', basename(library.dir)].sort());
    await choice.getByRole('button', { name: 'Cancel', exact: true }).click();
    await eventually(async () => (await choice.count()) === 0, 'the choice closes');
    assert.equal(await importWindow(page).count(), 0);

    // One folder given twice and a blank path: imported once, into the chosen database.
    await drop([folder, ` ${folder} `, '  ']);
    await choice.waitFor({ timeout: 10000 });
    assert.equal(await choice.locator('h2').textContent(), 'Import "Incoming" to database');
    await choice.getByRole('button', { name: /^Imports/ }).click();
    await importWindow(page).waitFor({ timeout: 10000 });
    assert.match(await importWindow(page).locator('.sound-import-title').textContent(), /^Indexing: "Incoming"$/);
    const pct = () => importWindow(page).locator('.sound-import-pct').textContent();
    await grantScanSteps(4);
    await importedCount(page).filter({ hasText: / · 4 files$/ }).waitFor({ timeout: 10000 });
    assert.equal(await pct(), '25%', 'progress of 4 of 16 files');
    await page.locator('.ds-runtime-tasks', { hasText: 'Database · ' }).waitFor();
    await page.screenshot({ path: join(screenshotDir, 'import-running.png') });

    await importWindow(page).getByRole('button', { name: 'Pause', exact: true }).click();
    await importWindow(page).getByRole('button', { name: 'Resume', exact: true }).waitFor({ timeout: 10000 });
    await page.locator('.ds-runtime-tasks', { hasText: 'Paused · ' }).waitFor({ timeout: 10000 });
    const jobs = await eventually(async () => {
      const { jobs: list } = await api('/sound-library/imports');
      return list;
    }, 'the import list');
    assert.deepEqual(jobs, [], 'direct scans are not pipeline jobs');
    // The rest of the files may be read now, yet a paused import stands still.
    await grantScanSteps(12);
    await new Promise((resolve) => setTimeout(resolve, 600));
    assert.equal(await pct(), '25%', 'a paused import stands still');
    assert.match(await importedCount(page).textContent(), / · 4 files$/);
    await page.screenshot({ path: join(screenshotDir, 'import-paused.png') });

    await importWindow(page).getByRole('button', { name: 'Resume', exact: true }).click();
    await eventually(async () => (await importWindow(page).count()) === 0, 'the completed import window closes by itself');
    const after = await api('/sound-library/databases');
    assert.equal(after.databases.find((database) => database.id === created.id).asset_count, 16);

    await page.fill(searchInput, 'Import Tone');
    await page.press(searchInput, 'Enter');
    await page.waitForFunction(
      () => [...document.querySelectorAll('tr.sound-asset-drag-source td[data-column="name"]')].filter((cell) => cell.textContent.startsWith('Import Tone')).length >= 10,
      null,
      { timeout: 20000 },
    );
  });

  it('stops an import on Cancel, keeping nothing running', async () => {
    const folder = await writeImportFolder(join(library.dir, 'Cancelled'), 'Cancel Tone', 40);
    await browser.host.emit(page, 'drag-drop', { paths: [folder], position: { x: 400, y: 300 } });
    await page.getByRole('dialog', { name: 'Choose import database' }).getByRole('button', { name: /^Imports/ }).click();
    await importWindow(page).waitFor({ timeout: 10000 });
    await grantScanSteps(5);
    await importedCount(page).filter({ hasText: / · 5 files$/ }).waitFor({ timeout: 10000 });
    assert.match(await importWindow(page).locator('.sound-import-pct').textContent(), /^1[23]%$/, 'the import under way');
    await importWindow(page).getByRole('button', { name: 'Cancel', exact: true }).click();
    await eventually(async () => (await importWindow(page).count()) === 0, 'the cancelled import window goes away');
    assert.equal(await page.locator('.ds-runtime-tasks', { hasText: 'Database · ' }).count(), 0, 'the footer line is gone');
    assert.equal(await page.locator('.ds-runtime-tasks').isVisible(), false, 'the empty task area is hidden');
    const { databases } = await api('/sound-library/databases');
    const imports = databases.find((database) => database.name === 'Imports');
    assert.equal(imports.asset_count, 16 + 5, 'the five files read before the cancel stay');
  });

  it("imports a folder of the user's own, which its database scans again, and says why a missing one fails", async () => {
    // Outside the library folders the stand-in was started with: the user's choice is enough.
    const own = await writeSoundFolder(['Outside One']);
    const chooseImports = () => page.getByRole('dialog', { name: 'Choose import database' }).getByRole('button', { name: /^Imports/ }).click();
    const foundNames = async (text) => {
      await page.fill(searchInput, text);
      await page.press(searchInput, 'Enter');
      return page.locator('tr.sound-asset-drag-source td[data-column="name"]');
    };
    try {
      await browser.host.emit(page, 'drag-drop', { paths: [own.dir], position: { x: 400, y: 300 } });
      await chooseImports();
      await importWindow(page).waitFor({ timeout: 10000 });
      await grantScanSteps(1);
      await eventually(async () => (await importWindow(page).count()) === 0, 'the completed import window closes by itself');
      await (await foundNames('Outside')).filter({ hasText: 'Outside One' }).waitFor({ timeout: 20000 });
      const { databases } = await api('/sound-library/databases');
      const imports = databases.find((database) => database.name === 'Imports');
      assert.deepEqual((await api(`/sound-library/sources?databaseId=${imports.id}`)).roots, [join(library.dir, 'Incoming'), join(library.dir, 'Cancelled'), own.dir]);

      // "Scan new and changed files" reads the database's sources again, this folder among them.
      await writeFile(join(own.dir, 'Outside Two.wav'), wavBytes());
      await page.locator('.ds-database-row', { hasText: 'Imports' }).click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Scan new and changed files' }).click();
      await importWindow(page).waitFor({ timeout: 10000 });
      await grantScanSteps(200); // every file of its three folders
      await eventually(async () => (await importWindow(page).count()) === 0, 'the rescan completes');
      await (await foundNames('Outside')).filter({ hasText: 'Outside Two' }).waitFor({ timeout: 20000 });
      await page.screenshot({ path: join(screenshotDir, 'import-own-folder.png') });

      // A folder that is gone fails with the stand-in's reason.
      await browser.host.emit(page, 'drag-drop', { paths: [join(own.dir, 'Unplugged')], position: { x: 400, y: 300 } });
      await chooseImports();
      await importWindow(page).locator('.sound-import-error', { hasText: 'No such file or folder' }).waitFor({ timeout: 10000 });
      assert.match(await importWindow(page).locator('.sound-import-title').textContent(), /^Indexing failed: /);
      await importWindow(page).getByRole('button', { name: 'Close', exact: true }).click();
      await eventually(async () => (await importWindow(page).count()) === 0, 'the window closes');
    } finally {
      await own.remove();
    }
  });
});

describe('import pipeline task window in Chromium', { timeout: 240000 }, () => {
  let library;
  let sidecar;
  let browser;
  let page;

  before(async () => {
    library = await writeSoundFolder(['Existing Sound']);
    sidecar = await startSidecar({ library: [library.dir], args: ['--test-scan-pipeline'] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await library?.remove();
  });

  it('pages through the failures of a finished job and keeps it dismissed after a reload', async () => {
    const folder = await writeImportFolder(join(library.dir, 'Mixed'), 'Good Tone', 3, 60);
    await browser.host.emit(page, 'drag-drop', { paths: [folder], position: { x: 400, y: 300 } });
    const window = page.locator('section.import-task-window');
    await window.locator('h3', { hasText: '导入失败详情' }).waitFor({ timeout: 20000 });
    assert.match(await window.locator('.sound-import-title').textContent(), /^Indexing complete: "(Existing Sound|quillarby-sounds-)/);
    const records = window.locator('.import-error-pager li');
    await eventually(async () => (await records.count()) === 50, 'the first page of 50 failures');
    assert.ok(await window.getByRole('button', { name: '上一页' }).isDisabled());
    await window.getByRole('button', { name: '下一页' }).click();
    await eventually(async () => (await records.count()) === 10, 'the second page of 10');
    assert.ok(await window.getByRole('button', { name: '下一页' }).isDisabled());
    await page.screenshot({ path: join(screenshotDir, 'import-pipeline-failures.png') });
    await window.getByRole('button', { name: '上一页' }).click();
    await eventually(async () => (await records.count()) === 50, 'back on the first page');

    await window.getByRole('button', { name: '关闭', exact: true }).click();
    await eventually(async () => (await window.count()) === 0, 'the closed job window');
    // The reloaded page has the job list in hand before its absence means anything.
    const listed = page.waitForResponse((response) => new URL(response.url()).pathname === '/sound-library/imports' && response.ok());
    await page.reload();
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    await listed;
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-import-tasks')));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await window.count(), 0, 'a dismissed finished job is not shown again');
  });
});
