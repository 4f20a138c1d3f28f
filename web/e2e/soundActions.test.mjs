// The sound rows' selection, row menu, path crumbs, rename and metadata save in Chromium against
// the stand-in sidecar indexing a folder of small WAV files. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, sidecarRequestJson, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const names = Array.from({ length: 6 }, (_, i) => `Chime Glass ${i + 1}`);
const rowSelector = 'tbody.sound-table-body tr.sound-asset-drag-source';
const toastText = (page, text) => page.locator('.ds-toast', { hasText: text }).waitFor({ timeout: 10000 });

/** The name cells of the selected rows, in display order. */
const selectedNames = (page) =>
  page.$$eval(`${rowSelector}[aria-selected="true"] td[data-column="name"]`, (cells) => cells.map((cell) => cell.textContent));

/** The text of a RIFF chunk of a WAVE file, or null. */
function riffText(bytes, id) {
  const at = bytes.indexOf(Buffer.from(id, 'latin1'));
  if (at < 0) return null;
  const size = bytes.readUInt32LE(at + 4);
  return bytes.subarray(at + 8, at + 8 + size).toString('utf8').replace(/\0+$/, '');
}

describe('sound actions in Chromium', { timeout: 240000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;

  const sidecarJson = (path, init) => sidecarRequestJson(sidecar, path, init);
  const assetIdOf = async (name) => {
    const page = await sidecarJson('/sound-library/search?pageSize=100');
    return page.records.find((record) => record.name === name)?.id;
  };
  const row = (index) => page.locator(rowSelector).nth(index);

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await writeSoundFolder(names);
    sidecar = await startSidecar({ library: [folder.dir] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 800 } });
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 6, rowSelector, { timeout: 20000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await folder?.remove();
  });

  it('selects with clicks, Shift, Ctrl and the right button', async () => {
    const shown = await page.$$eval(`${rowSelector} td[data-column="name"]`, (cells) => cells.map((cell) => cell.textContent));
    await row(1).click();
    assert.deepEqual(await selectedNames(page), [shown[1]]);
    await row(4).click({ modifiers: ['Shift'] });
    assert.deepEqual(await selectedNames(page), shown.slice(1, 5));
    await row(2).click({ modifiers: ['Control'] });
    assert.deepEqual(await selectedNames(page), [shown[1], shown[3], shown[4]]);
    // A right click on a selected row keeps the three; on another row it selects that row alone.
    await row(3).click({ button: 'right' });
    await page.waitForSelector('.sound-row-menu');
    assert.deepEqual(await selectedNames(page), [shown[1], shown[3], shown[4]]);
    await page.getByRole('button', { name: 'Close menu' }).click();
    await row(5).click({ button: 'right' });
    assert.deepEqual(await selectedNames(page), [shown[5]]);
    await page.hover('.sound-row-menu button[data-id="add-to-playlist"]');
    await page.waitForSelector('.sound-row-submenu button[data-id="playlist-new"]');
    await page.screenshot({ path: join(screenshotDir, 'sound-row-menu.png') });
    await page.getByRole('button', { name: 'Close menu' }).click();
    assert.equal(await page.locator('.sound-row-menu').count(), 0);
  });

  it('moves the selection with the arrow keys once the results have the focus', async () => {
    const shown = await page.$$eval(`${rowSelector} td[data-column="name"]`, (cells) => cells.map((cell) => cell.textContent));
    await row(2).click();
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await selectedNames(page), [shown[3]]);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.deepEqual(await selectedNames(page), [shown[1]]);
  });

  it('shows the path crumbs of the selected sound and browses a folder crumb', async () => {
    await row(0).click();
    const crumbs = await page.$$eval('.sound-breadcrumb-path > *:not(.sound-crumb-separator)', (nodes) => nodes.map((node) => node.textContent));
    const folderName = folder.dir.split('/').at(-1);
    assert.equal(crumbs.at(-2), folderName);
    assert.match(crumbs.at(-1), /^Chime Glass \d\.wav$/);
    await page.screenshot({ path: join(screenshotDir, 'sound-path-crumbs.png'), clip: await page.locator('.sound-breadcrumbs').boundingBox() });
    await page.click(`.sound-breadcrumb-path button[title="${folder.dir}"]`);
    await eventually(async () => (await page.textContent('.source-tab.active button')) === folderName, 'the folder browse tab');
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 6, rowSelector, { timeout: 20000 });
  });

  it('sends the selected sounds to a chosen folder and reveals one', async () => {
    const destination = await mkdtemp(join(tmpdir(), 'quillarby-send-'));
    try {
      const dialogs = [];
      browser.host.setCommand('plugin:dialog|open', (args) => {
        dialogs.push(args.options);
        return destination;
      });
      browser.host.setCommand('copy_files_to_directory', async (args) => {
        const copied = [];
        for (const path of args.paths) {
          await copyFile(path, join(args.destination, basename(path)));
          copied.push(join(args.destination, basename(path)));
        }
        return { copied, failures: [] };
      });
      const revealed = [];
      browser.host.setCommand('plugin:opener|reveal_item_in_dir', (args) => {
        revealed.push(args.paths);
        return null;
      });
      await row(0).click();
      await row(1).click({ modifiers: ['Control'] });
      const chosen = await selectedNames(page);
      await row(1).click({ button: 'right' });
      await page.click('.sound-row-menu button[data-id="send-folder"]');
      await toastText(page, 'Sent 2 audio files.');
      assert.deepEqual(dialogs, [{ directory: true, multiple: false, title: 'Send audio to folder' }]);
      assert.deepEqual((await readdir(destination)).sort(), [...chosen].sort());

      await row(0).click();
      const [name] = await selectedNames(page);
      await row(0).click({ button: 'right' });
      await page.click('.sound-row-menu button[data-id="reveal-file"]');
      await toastText(page, `Revealed ${name} in File Explorer.`);
      assert.deepEqual(revealed, [[join(folder.dir, name)]]);
    } finally {
      await rm(destination, { recursive: true, force: true });
    }
  });

  it('renames a sound in its folder and keeps it selected', async () => {
    await row(2).click();
    const [before] = await selectedNames(page);
    page.once('dialog', (dialog) => {
      assert.equal(dialog.message(), 'Rename audio file');
      assert.equal(dialog.defaultValue(), before);
      void dialog.accept('Chime Renamed.wav');
    });
    await row(2).click({ button: 'right' });
    await page.click('.sound-row-menu button[data-id="rename"]');
    await toastText(page, 'Renamed to Chime Renamed.wav.');
    await eventually(async () => (await selectedNames(page)).join() === 'Chime Renamed.wav', 'the renamed sound selected');
    const files = await readdir(folder.dir);
    assert.equal(files.includes('Chime Renamed.wav'), true);
    assert.equal(files.includes(before), false);
    assert.equal(await page.textContent('.sound-breadcrumb-path .sound-crumb.current'), 'Chime Renamed.wav');
  });

  it('refuses a rename onto an existing file and leaves both files', async () => {
    await row(0).click();
    const [first] = await selectedNames(page);
    page.once('dialog', (dialog) => void dialog.accept('Chime Renamed.wav'));
    await row(0).click({ button: 'right' });
    await page.click('.sound-row-menu button[data-id="rename"]');
    await toastText(page, 'already exists');
    const files = await readdir(folder.dir);
    assert.equal(files.includes(first), true);
    assert.equal(files.includes('Chime Renamed.wav'), true);
  });

  it('saves metadata into the WAVE file and reads it back', async () => {
    const id = await assetIdOf('Chime Renamed.wav');
    const edits = { metadata: { description: 'Glass chime, bright' }, ucs: { catid: 'GLASMisc' }, saveInWave: true };
    await sidecarJson(`/sound-library/assets/${id}/metadata-edits`, { method: 'PUT', body: JSON.stringify(edits) });
    const file = join(folder.dir, 'Chime Renamed.wav');
    assert.equal(riffText(await readFile(file), 'ICMT'), 'Glass chime, bright');

    // The inspector's Save sends the stored edits again, into the WAVE file as recorded.
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:toggle-inspector')));
    await page.locator(rowSelector, { hasText: 'Chime Renamed.wav' }).click();
    assert.deepEqual(await selectedNames(page), ['Chime Renamed.wav']);
    await page.waitForSelector('.sound-inspector [role="switch"][aria-checked="true"]');
    await page.click('.sound-inspector-save-button');
    await toastText(page, 'Saved metadata for Chime Renamed.wav in the library and WAVE file.');
    const detail = await sidecarJson(`/sound-library/assets/${id}`);
    assert.deepEqual(detail.metadataEdits, { metadata: edits.metadata, ucs: edits.ucs, save_in_wave: true });
    assert.equal(riffText(await readFile(file), 'ICMT'), 'Glass chime, bright');
    assert.deepEqual((await readdir(folder.dir)).filter((name) => name.startsWith('.')), []);
  });
});
