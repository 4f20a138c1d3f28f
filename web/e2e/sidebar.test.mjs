// The sidebar's asset tree in Chromium against the stand-in sidecar: the database check boxes
// drive the sound library's scope (none checked included) and keep it across a reload; folders
// and playlists are created, renamed, pinned, reordered, moved and deleted; sounds dropped on a
// playlist are added one by one with one failing; a database is renamed and removed from its menu
// (its files stay on disk). Drags arrive as the page's pointer-drag events,
// as the sound rows send them. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const shot = (page, name) => page.locator('.ds-sidebar').screenshot({ path: join(screenshotDir, name) });
/** The sidebar with the room beside it, where its menus open. */
const menuShot = (page, name) => page.screenshot({ path: join(screenshotDir, name), clip: { x: 0, y: 0, width: 620, height: 820 } });

const entryRow = (page, kind, label) => page.locator(`.ds-sidebar [data-asset-drop-kind="${kind}"]`, { hasText: label });
const sectionLabels = (page, section) =>
  page.$$eval(`.ds-tree-section[data-section="${section}"] [data-asset-drop-kind] .row-label`, (labels) => labels.map((label) => label.textContent));

async function renameTo(page, text) {
  const field = page.locator('input.ds-tree-rename-input');
  await field.waitFor();
  await field.fill(text);
  await field.press('Enter');
}

/** Sends the pointer drag of `payload` to a point of a row (`fraction` of its height), and drops it there unless `drop` is false. */
async function pointerDrag(page, payload, row, fraction, drop = true) {
  const box = await row.boundingBox();
  await page.evaluate(
    ({ detail, x, y, release }) => {
      window.dispatchEvent(new CustomEvent('quillarby:asset-drag-start', { detail }));
      window.dispatchEvent(new CustomEvent('quillarby:asset-pointer-drag-move', { detail: { payload: detail, x, y } }));
      if (release) window.dispatchEvent(new CustomEvent('quillarby:asset-pointer-drop', { detail: { payload: detail, x, y } }));
    },
    { detail: payload, x: box.x + box.width / 2, y: box.y + box.height * fraction, release: drop },
  );
}

const createButton = (page, name) => page.locator('.ds-create-row').getByRole('button', { name, exact: true });

const toastText = (page, text) => page.locator('.ds-toast', { hasText: text }).waitFor({ timeout: 10000 });

describe('sidebar asset tree in Chromium', { timeout: 240000 }, () => {
  let doors;
  let rain;
  let seedDir;
  let sidecar;
  let browser;
  let page;

  const api = async (path) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
    return answer.json();
  };

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    doors = await writeSoundFolder(['Door Slam One', 'Door Slam Two', 'Door Slam Three']);
    rain = await writeSoundFolder(['Rain Roof One', 'Rain Roof Two']);
    // Two chats: one with a message, one empty (which the tree never shows).
    seedDir = await mkdtemp(join(tmpdir(), 'quillarby-chat-seed-'));
    const seed = { chats: [{ title: 'Door ideas', messages: [{ role: 'user', message: 'Find a door slam' }] }, { title: 'Empty chat', messages: [] }] };
    await writeFile(join(seedDir, 'chats.json'), JSON.stringify(seed));
    sidecar = await startSidecar({ library: [doors.dir, rain.dir], args: [`--test-chat-seed=${join(seedDir, 'chats.json')}`] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await doors?.remove();
    await rain?.remove();
    if (seedDir) await rm(seedDir, { recursive: true, force: true });
  });

  it('follows the database check boxes with the scope, none checked included, and keeps it', async () => {
    const doorsRow = page.locator('.ds-database-row', { hasText: basename(doors.dir) });
    const rainRow = page.locator('.ds-database-row', { hasText: basename(rain.dir) });
    const count = () => page.textContent('.sound-scope-count');
    await eventually(async () => (await count()) === '5 results', 'every database in scope');
    assert.equal(await doorsRow.getByRole('checkbox').getAttribute('aria-checked'), 'true');
    assert.equal(await rainRow.getByRole('checkbox').getAttribute('aria-checked'), 'true');

    await rainRow.getByRole('button').click();
    await eventually(async () => (await count()) === '3 results', 'the doors alone');
    assert.equal(await rainRow.getByRole('checkbox').getAttribute('aria-checked'), 'false');
    await doorsRow.getByRole('button').click();
    await eventually(async () => (await count()) === '0 results', 'no database at all');
    assert.equal(await page.evaluate(() => localStorage.getItem('quillarby.designShell.soundDatabaseScope')), '[]');
    await shot(page, 'sidebar-none-checked.png');

    // The empty scope outlives a reload; Alt+click then takes one database only.
    await page.reload();
    await eventually(async () => (await count()) === '0 results', 'still no database after a reload');
    await rainRow.getByRole('button').click({ modifiers: ['Alt'] });
    await eventually(async () => (await count()) === '2 results', 'the rain alone');
    await rainRow.click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Check all library' }).waitFor();
    await menuShot(page, 'sidebar-database-menu.png');
    await page.getByRole('menuitem', { name: 'Check all library' }).click();
    await eventually(async () => (await count()) === '5 results', 'all databases again');
  });

  it('shows the chats with messages only; a chat is renamed, opened and deleted', async () => {
    await entryRow(page, 'chat', 'Door ideas').waitFor();
    assert.deepEqual(await sectionLabels(page, 'library'), ['Door ideas']);
    await entryRow(page, 'chat', 'Door ideas').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Rename' }).click();
    await renameTo(page, 'Door slams');
    await entryRow(page, 'chat', 'Door slams').waitFor();
    assert.equal((await api('/assets/summary')).chats.find((chat) => chat.message_count === 1).title, 'Door slams');

    await entryRow(page, 'chat', 'Door slams').locator('.row-main').click();
    await page.waitForSelector('.ds-primary-nav button.active:has-text("New Chat")');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('quillarby.tray.recent.v1'))[0].kind), 'chat');
    await page.getByRole('button', { name: 'Sounds', exact: true }).click();

    await entryRow(page, 'chat', 'Door slams').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await entryRow(page, 'chat', 'Door slams').waitFor({ state: 'detached' });
    assert.deepEqual((await api('/assets/summary')).chats.map((chat) => chat.title), ['Empty chat']);
  });

  it('creates, renames, pins, reorders, moves and deletes folders and playlists', async () => {
    await createButton(page, 'New Folder').click();
    await shot(page, 'sidebar-rename.png');
    await renameTo(page, 'Foley');
    await entryRow(page, 'folder', 'Foley').waitFor();
    for (const name of ['Hits', 'Keepers']) {
      await createButton(page, 'New Playlist').click();
      await renameTo(page, name);
      await entryRow(page, 'playlist', name).waitFor();
    }
    assert.deepEqual(await sectionLabels(page, 'library'), ['Hits', 'Keepers', 'Foley']);

    // A second new folder gets the next free name.
    await createButton(page, 'New Folder').click();
    assert.equal(await page.locator('input.ds-tree-rename-input').inputValue(), 'New Folder');
    await page.locator('input.ds-tree-rename-input').press('Escape');
    await entryRow(page, 'folder', 'New Folder').waitFor();

    // Rename from the right-click menu; delete the spare folder.
    await entryRow(page, 'playlist', 'Keepers').click({ button: 'right' });
    assert.equal(await page.textContent('.ds-tree-menu .ctx-title'), 'Keepers');
    await menuShot(page, 'sidebar-entry-menu.png');
    await page.getByRole('menuitem', { name: 'Rename' }).click();
    await renameTo(page, 'Keepers Best');
    await entryRow(page, 'playlist', 'Keepers Best').waitFor();
    await entryRow(page, 'folder', 'New Folder').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await entryRow(page, 'folder', 'New Folder').waitFor({ state: 'detached' });

    // Pin from the more-button.
    await entryRow(page, 'playlist', 'Hits').hover();
    const more = entryRow(page, 'playlist', 'Hits').getByRole('button', { name: 'More' });
    const [rowBox, moreBox] = [await entryRow(page, 'playlist', 'Hits').locator('.row-main').boundingBox(), await more.boundingBox()];
    assert.ok(moreBox.y >= rowBox.y && moreBox.y + moreBox.height <= rowBox.y + rowBox.height, 'the more-button sits inside its row');
    assert.ok(moreBox.x > rowBox.x + rowBox.width / 2, 'at the right end of the row');
    await more.click();
    await shot(page, 'sidebar-more-menu.png');
    await page.getByRole('menuitem', { name: 'Pin' }).click();
    await eventually(async () => (await sectionLabels(page, 'pinned')).join() === 'Hits', 'Hits pinned');
    assert.deepEqual(await sectionLabels(page, 'library'), ['Keepers Best', 'Foley']);

    const summary = await api('/assets/summary');
    const id = (list, name) => summary[list].find((item) => item.name === name).id;
    const foley = { kind: 'sidebar-entry', entryType: 'folder', id: id('folders', 'Foley'), label: 'Foley' };
    const keepers = { kind: 'sidebar-entry', entryType: 'playlist', id: id('playlists', 'Keepers Best'), label: 'Keepers Best' };

    // Reorder: the folder before the playlist; the marker shows first.
    await pointerDrag(page, foley, entryRow(page, 'playlist', 'Keepers Best'), 0.15, false);
    await page.waitForSelector('.ds-tree-row.drop-before');
    await shot(page, 'sidebar-drop-before.png');
    await pointerDrag(page, foley, entryRow(page, 'playlist', 'Keepers Best'), 0.15);
    await eventually(async () => (await sectionLabels(page, 'library')).join() === 'Foley,Keepers Best', 'folder moved up');
    assert.deepEqual(
      (await api('/assets/summary')).sidebar_order.map((item) => `${item.item_type}-${item.item_id}`),
      // The hidden empty chat and the pinned playlist keep their places in the top level's order.
      [`chat-${summary.chats[0].id}`, `playlist-${id('playlists', 'Hits')}`, `folder-${foley.id}`, `playlist-${keepers.id}`],
    );

    // Into the folder: the middle of its row.
    await pointerDrag(page, keepers, entryRow(page, 'folder', 'Foley'), 0.5, false);
    await page.waitForSelector('.ds-folder-row.drop-ready');
    await shot(page, 'sidebar-drop-inside.png');
    await pointerDrag(page, keepers, entryRow(page, 'folder', 'Foley'), 0.5);
    await toastText(page, 'Moved "Keepers Best" to Foley.');
    await page.locator('.ds-folder-child', { hasText: 'Keepers Best' }).waitFor();
    assert.equal(await entryRow(page, 'folder', 'Foley').getAttribute('aria-expanded'), 'true');
    await shot(page, 'sidebar-folder-open.png');

    // Closed folders, then the folder revealed as the tray asks.
    await entryRow(page, 'folder', 'Foley').click();
    await page.locator('.ds-folder-child').waitFor({ state: 'detached' });
    await shot(page, 'sidebar-folder-closed.png');
    await page.evaluate((folderId) => window.dispatchEvent(new CustomEvent('quillarby:tray-open-sidebar-item', { detail: { kind: 'folder', id: folderId } })), foley.id);
    await page.locator('.ds-folder-child', { hasText: 'Keepers Best' }).waitFor();

    // Deleting the folder keeps its playlist, back at the top level.
    await entryRow(page, 'folder', 'Foley').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await eventually(async () => (await sectionLabels(page, 'library')).join() === 'Keepers Best', 'folder gone, playlist kept');
  });

  it('adds sounds dropped on a playlist, reporting the one that failed, and the playlist shows them', async () => {
    const records = (await api('/sound-library/search?q=door&pageSize=10')).records;
    const sounds = records.slice(0, 2).map((record) => ({ id: record.id, name: record.name }));
    const payload = { kind: 'sound-assets', assets: [sounds[0], { id: 987654, name: 'Gone.wav' }, sounds[1]] };
    await pointerDrag(page, payload, entryRow(page, 'playlist', 'Hits'), 0.5, false);
    await page.waitForSelector('[data-asset-drop-kind="playlist"].drop-ready');
    await pointerDrag(page, payload, entryRow(page, 'playlist', 'Hits'), 0.5);
    await toastText(page, 'Added 2 audio files to Hits. 1 could not be added.');
    await eventually(async () => (await page.$('.drop-ready, .drop-pending')) === null, 'marks cleared after the drop');

    // Sounds cannot land on a folder row or a chat: no mark.
    await createButton(page, 'New Folder').click();
    await renameTo(page, 'Empty');
    await pointerDrag(page, payload, entryRow(page, 'folder', 'Empty'), 0.5, false);
    assert.equal(await page.$('.drop-ready'), null);
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:asset-drag-end')));

    await entryRow(page, 'playlist', 'Hits').locator('.row-main').click();
    await page.locator('.source-tab.active', { hasText: 'Hits' }).waitFor();
    await eventually(async () => (await page.textContent('.sound-scope-count')) === '2 results', 'the playlist tab lists its two sounds');
    const names = await page.$$eval('tr.sound-asset-drag-source td[data-column="name"]', (cells) => cells.map((cell) => cell.textContent));
    assert.equal(names.length, 2);
    assert.ok(names.every((name) => name.startsWith('Door Slam')), names.join());
    await page.screenshot({ path: join(screenshotDir, 'sidebar-playlist.png') });
  });

  it('renames a database from its menu, refuses a taken name, and removes it leaving its files', async () => {
    const databaseNames = async () => (await api('/sound-library/databases')).databases.map((database) => database.name).sort();
    const databaseRow = (label) => page.locator('.ds-database-row', { hasText: label });
    const openMenu = async (label, item) => {
      await databaseRow(label).click({ button: 'right' });
      await page.getByRole('menuitem', { name: item, exact: true }).click();
    };

    await openMenu(basename(rain.dir), 'Rename');
    await renameTo(page, 'Rain Takes');
    await databaseRow('Rain Takes').waitFor();
    assert.deepEqual(await databaseNames(), [basename(doors.dir), 'Rain Takes'].sort());

    // Another database's name, in another letter case: refused with the sidecar's text.
    await openMenu(basename(doors.dir), 'Rename');
    await renameTo(page, 'rain takes');
    await toastText(page, 'A database named "rain takes" already exists.');
    await databaseRow(basename(doors.dir)).waitFor();
    assert.deepEqual(await databaseNames(), [basename(doors.dir), 'Rain Takes'].sort());

    const filesBefore = (await readdir(rain.dir)).sort();
    await openMenu('Rain Takes', 'Remove');
    await toastText(page, 'Database removed: Rain Takes');
    await databaseRow('Rain Takes').waitFor({ state: 'detached' });
    assert.deepEqual(await databaseNames(), [basename(doors.dir)]);
    assert.equal((await api('/sound-library/search?q=rain&pageSize=10')).total, 0);
    assert.deepEqual((await readdir(rain.dir)).sort(), filesBefore);
    assert.equal(filesBefore.length, 2);
    await shot(page, 'sidebar-database-removed.png');
  });
});
