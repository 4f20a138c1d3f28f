// Sound imports in Chromium against the stand-in sidecar: a database made in the new-database
// dialog takes a folder dropped on the main window; the import window streams progress, pauses,
// resumes and completes, and the sounds become searchable; a cancel stops an import; a folder of
// the user's own outside the library folders is imported and scanned again; with the
// import pipeline on, the task window pages through a job's failures and a closed job stays
// dismissed after a reload. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, rm, writeFile } from 'node:fs/promises';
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

/**
 * A folder holding one sound as the library, the stand-in over it with the test switches `args`,
 * and the main page on the sound library; `close` ends and removes them all.
 */
async function openImportSession(args) {
  const library = await writeSoundFolder(['Existing Sound']);
  const sidecar = await startSidecar({ library: [library.dir], args });
  const browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
  const page = await openWorkbench(browser.context, '/index.html?module=sound_library');
  await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  const close = async () => {
    await browser.close();
    await sidecar.stop();
    await library.remove();
  };
  return { library, sidecar, browser, page, close };
}

describe('sound imports in Chromium', { timeout: 240000 }, () => {
  let session;
  let library;
  let sidecar;
  let browser;
  let page;
  let api;
  /** Lets the stepped imports walk `count` more files. */
  const grantScanSteps = (count) => sidecarRequestJson(sidecar, '/test/scan/steps', { method: 'POST', body: JSON.stringify({ count }) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    // Every file an import reads waits for a step the test grants, so the tests decide where
    // an import stands when they pause or cancel it.
    session = await openImportSession(['--test-scan-steps']);
    ({ library, sidecar, browser, page } = session);
    api = apiOf(sidecar);
  });

  after(() => session?.close());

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

  it('says in the window and the footer that a refused import failed, and the hidden chat takes nothing from the drop', async () => {
    const refuse = (route) =>
      route.fulfill({ status: 403, contentType: 'application/json', body: JSON.stringify({ error: { code: 'path_not_allowed', message: 'This folder cannot be imported.' } }) });
    await page.route('**/sound-library/scan/start', refuse);
    const folder = await writeSoundFolder(['Refused One']);
    try {
      // A folder and a sound: the chat, were it listening, would refuse the one and attach the other.
      await browser.host.emit(page, 'drag-drop', { paths: [folder.dir, join(folder.dir, 'Refused One.wav')], position: { x: 400, y: 300 } });
      await page.getByRole('dialog', { name: 'Choose import database' }).getByRole('button', { name: /^Imports/ }).click();
      await importWindow(page).locator('.sound-import-error', { hasText: 'This folder cannot be imported.' }).waitFor({ timeout: 10000 });
      assert.match(await importWindow(page).locator('.sound-import-title').textContent(), /^Indexing failed: /);
      // Nothing was imported: an empty bar, not the sliding one of a total still growing.
      assert.equal(await importWindow(page).locator('.sound-import-track.is-unknown').count(), 0);
      assert.equal(await importWindow(page).locator('.sound-import-bar').evaluate((bar) => bar.style.width), '0%');
      await page.locator('.ds-runtime-tasks', { hasText: 'Database · Failed · 0 files' }).waitFor({ timeout: 10000 });
      await page.screenshot({ path: join(screenshotDir, 'import-refused.png') });
      // The chat module stays mounted while hidden: its composer took neither the drop nor a word about it.
      assert.equal(await page.locator('.ds-toast', { hasText: 'Only audio files are supported.' }).count(), 0, 'no refusal from the chat composer');
      assert.equal(await page.locator('.chat-attachment').count(), 0, 'nothing attached to the chat');

      await importWindow(page).getByRole('button', { name: 'Close', exact: true }).click();
      await eventually(async () => (await importWindow(page).count()) === 0, 'the window closes');
      assert.equal(await page.locator('.ds-runtime-tasks', { hasText: 'Database · ' }).count(), 0, 'the footer line goes with it');
    } finally {
      await page.unroute('**/sound-library/scan/start', refuse);
      await folder.remove();
    }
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
  let session;
  let library;
  let browser;
  let page;

  before(async () => {
    session = await openImportSession(['--test-scan-pipeline']);
    ({ library, browser, page } = session);
  });

  after(() => session?.close());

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

  it('says once that a page of failures cannot be read, without the page error toast', async () => {
    const refuse = (route) => route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: { code: 'internal', message: 'Failure list broke.' } }) });
    await page.route(/\/sound-library\/imports\/\d+\/errors/, refuse);
    try {
      const folder = await writeImportFolder(join(library.dir, 'Mixed Again'), 'Good Again', 1, 3);
      await browser.host.emit(page, 'drag-drop', { paths: [folder], position: { x: 400, y: 300 } });
      const window = page.locator('section.import-task-window');
      await window.locator('.import-error-note', { hasText: '失败列表暂时无法读取，请稍后重试。' }).waitFor({ timeout: 20000 });
      await page.screenshot({ path: join(screenshotDir, 'import-pipeline-failures-unreadable.png') });
      assert.equal(await page.locator('.ds-toast').count(), 0, 'no toast beside the note');
      await window.getByRole('button', { name: '关闭', exact: true }).click();
    } finally {
      await page.unroute(/\/sound-library\/imports\/\d+\/errors/, refuse);
    }
  });
});

describe('the database choice of an import in Chromium, while another import uses a database', { timeout: 240000 }, () => {
  let session;
  let library;
  let sidecar;
  let browser;
  let page;

  before(async () => {
    // Pipeline jobs that wait for steps the test grants: the first one holds its database.
    session = await openImportSession(['--test-scan-pipeline', '--test-scan-steps']);
    ({ library, sidecar, browser, page } = session);
  });

  after(() => session?.close());

  it('offers only the databases no import is using', async () => {
    await createDatabase(page, 'Second');
    const { databases } = await sidecarRequestJson(sidecar, '/sound-library/databases');
    const second = databases.find((database) => database.name === 'Second');
    const first = databases.find((database) => database.id !== second.id);
    const drop = (paths) => browser.host.emit(page, 'drag-drop', { paths, position: { x: 400, y: 300 } });
    const choice = page.getByRole('dialog', { name: 'Choose import database' });

    await drop([await writeImportFolder(join(library.dir, 'Held'), 'Held Tone', 3)]);
    await choice.getByRole('button', { name: new RegExp(`^${basename(library.dir)}`) }).click();
    // The job holds the first database until steps are granted; the sidebar shows it in use.
    await page.locator('.ds-database-row.is-disabled', { hasText: basename(library.dir) }).waitFor({ timeout: 20000 });

    // With one database left to offer, the next drop goes into it without asking.
    await drop([await writeImportFolder(join(library.dir, 'Next'), 'Next Tone', 2)]);
    const jobs = await eventually(async () => {
      const { jobs: list } = await sidecarRequestJson(sidecar, '/sound-library/imports');
      return list.some((job) => job.databaseId === second.id) && list;
    }, 'an import into the second database');
    assert.deepEqual(jobs.map((job) => job.databaseId).sort(), [first.id, second.id].sort());
    assert.equal(await choice.count(), 0, 'no choice that offers the database in use');
    await sidecarRequestJson(sidecar, '/test/scan/steps', { method: 'POST', body: JSON.stringify({ count: 100 }) });
  });
});

describe('the start-up indexing in Chromium', { timeout: 240000 }, () => {
  let library;
  let sidecar;
  let browser;
  let page;
  const names = Array.from({ length: 8 }, (_, i) => `Startup Tone ${i + 1}`);
  const analysis = async () => (await sidecarRequestJson(sidecar, '/sound-library/embedding-backfill/status')).job;

  before(async () => {
    library = await writeSoundFolder(names);
    // The audio analysis after the start-up indexing takes half a second a file; the test pauses it
    // as soon as it runs, so the page meets it running.
    sidecar = await startSidecar({ library: [library.dir], awaitIndex: false, args: ['--test-scan-file-delay-ms=500'] });
    const running = await eventually(async () => {
      const job = await analysis();
      return job?.running === true && job;
    }, 'the analysis after the start-up indexing');
    await sidecarRequestJson(sidecar, `/sound-library/embedding-backfill/pause?job_id=${running.job_id}`, { method: 'POST' });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await library?.remove();
  });

  it('brings the database counts up to date and stays closed once its window is closed', async () => {
    // The first database list is one read while the indexing was under way: three sounds in. The
    // analysis status reaches the page only after it, as it would when read during the indexing.
    let stale = true;
    let staleServed;
    const staleDone = new Promise((resolve) => (staleServed = resolve));
    await browser.context.route('**/sound-library/embedding-backfill/status*', async (route) => {
      await staleDone;
      await route.continue().catch(() => undefined);
    });
    await browser.context.route('**/sound-library/databases', async (route) => {
      const first = stale && route.request().method() === 'GET';
      if (first) stale = false;
      const response = await route.fetch();
      if (!first) return route.fulfill({ response });
      const body = await response.json();
      for (const database of body.databases) database.asset_count = 3;
      await route.fulfill({ response, json: body });
      staleServed();
    });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    const count = page.locator('.ds-database-row .database-count');
    await page.locator('.ds-runtime-tasks', { hasText: 'Paused · ' }).waitFor({ timeout: 20000 });
    await eventually(async () => (await count.textContent()) === String(names.length), 'the count of every indexed sound');

    // Files gone before the analysis reads them are its failures: the window shows them with Close.
    for (const name of names.slice(2)) await rm(join(library.dir, `${name}.wav`));
    await sidecarRequestJson(sidecar, `/sound-library/embedding-backfill/resume?job_id=${(await analysis()).job_id}`, { method: 'POST' });
    await importWindow(page).getByRole('button', { name: 'Close', exact: true }).waitFor({ timeout: 30000 });
    assert.match(await importWindow(page).locator('.sound-import-title').textContent(), /^Indexing complete: /);
    await importWindow(page).getByRole('button', { name: 'Close', exact: true }).click();
    // Two more answers of the analysis status: the closed analysis does not come back.
    for (let answers = 0; answers < 2; answers += 1) {
      await page.waitForResponse((response) => new URL(response.url()).pathname === '/sound-library/embedding-backfill/status');
    }
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await importWindow(page).count(), 0, 'one Close is enough');
    assert.equal(await page.locator('.ds-runtime-tasks', { hasText: 'Database · ' }).count(), 0);
  });
});
