// The workbench started on its default module (chat), the sound library not yet shown: a long chat
// title keeps the sidebar's layout (ellipsis, counts in view, brand centred), the database counts
// follow an import that ends in the background, and a playlist opened from the sidebar opens as its
// own tab when the sound library first comes up. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { randomUUID } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, sidecarRequestJson, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';
import { wavBytes, writeSoundFolder } from './fixtures/wavFiles.mjs';

const screenshotDir = join(webDir, 'test-results');
const longTitle = 'Layered thunder rumbles with distant rain on a tin roof for the night storm sequence in reel four';

describe('workbench started on chat', { timeout: 240000 }, () => {
  let library;
  let seedDir;
  let sidecar;
  let browser;
  let page;

  const sidecarJson = (path, init) => sidecarRequestJson(sidecar, path, init);
  const databaseRow = () => page.locator('.ds-database-row', { hasText: basename(library.dir) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    library = await writeSoundFolder(['Rain Roof One', 'Rain Roof Two']);
    seedDir = await mkdtemp(join(tmpdir(), 'quillarby-chat-seed-'));
    const seed = { chats: [{ title: longTitle, messages: [{ role: 'user', message: 'Find thunder' }] }] };
    await writeFile(join(seedDir, 'chats.json'), JSON.stringify(seed));
    sidecar = await startSidecar({ library: [library.dir], args: ['--test-scan-pipeline', `--test-chat-seed=${join(seedDir, 'chats.json')}`] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 820 } });
    page = await openWorkbench(browser.context, '/index.html');
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    await library?.remove();
    if (seedDir) await rm(seedDir, { recursive: true, force: true });
  });

  it('keeps a long chat title inside the sidebar, with the counts in view and the brand centred', async () => {
    const chatRow = page.locator('.ds-sidebar [data-asset-drop-kind="chat"]', { hasText: 'Layered thunder' });
    await chatRow.waitFor();
    await eventually(async () => (await databaseRow().locator('.database-count').textContent()) === '2', 'the database count');
    const measures = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect();
      const sidebar = box(document.querySelector('.ds-sidebar'));
      const rows = [...document.querySelectorAll('.ds-sidebar .row-main, .ds-sidebar .ds-database-main, .ds-sidebar .ds-tree-section-header')].map((row) => box(row).right);
      const label = document.querySelector('.ds-sidebar [data-asset-drop-kind="chat"] .row-label');
      const count = box(document.querySelector('.ds-sidebar .database-count'));
      const brand = box(document.querySelector('.ds-brand-stage'));
      return {
        sidebarLeft: sidebar.left,
        sidebarRight: sidebar.right,
        widestRow: Math.max(...rows),
        labelCut: label.scrollWidth > label.clientWidth,
        labelRight: box(label).right,
        countRight: count.right,
        countWidth: count.width,
        brandCentre: (brand.left + brand.right) / 2,
      };
    });
    await page.locator('.ds-sidebar').screenshot({ path: join(screenshotDir, 'sidebar-long-chat-title.png') });
    assert.ok(measures.widestRow <= measures.sidebarRight, `rows end inside the sidebar: ${JSON.stringify(measures)}`);
    assert.ok(measures.labelCut, 'the long title is cut with an ellipsis');
    assert.ok(measures.labelRight <= measures.sidebarRight);
    assert.ok(measures.countWidth > 0 && measures.countRight <= measures.sidebarRight, `the count stays in view: ${JSON.stringify(measures)}`);
    assert.ok(Math.abs(measures.brandCentre - (measures.sidebarLeft + measures.sidebarRight) / 2) <= 4, `the brand is centred: ${JSON.stringify(measures)}`);
  });

  it('updates the database count when an import ends, the sound library never shown', async () => {
    const bytes = wavBytes();
    for (const name of ['Rain Gutter One', 'Rain Gutter Two', 'Rain Gutter Three']) await writeFile(join(library.dir, `${name}.wav`), bytes);
    const { databases } = await sidecarJson('/sound-library/databases');
    const database = databases.find((entry) => entry.name === basename(library.dir));
    const { jobId } = await sidecarJson('/sound-library/scan/start', {
      method: 'POST',
      body: JSON.stringify({ roots: [library.dir], databaseId: database.id, requestId: randomUUID() }),
    });
    await eventually(async () => {
      const { jobs } = await sidecarJson('/sound-library/imports');
      return ['completed', 'completed_with_errors'].includes(jobs.find((job) => job.jobId === jobId)?.status);
    }, 'the import finished');
    await eventually(async () => (await databaseRow().locator('.database-count').textContent()) === '5', 'the count after the import (at the idle poll of the imports)', 30000);
    assert.equal(await page.locator('.sound-page .sound-searchbar').count(), 0, 'the sound library was not shown');
  });

  it('opens a playlist from the sidebar in its own tab when the sound library first comes up', async () => {
    await sidecarJson('/assets/playlists', { method: 'POST', body: JSON.stringify({ name: 'Night rain', folderId: null }) });
    // A playlist made outside the page shows in the tree after a reload.
    await page.reload();
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    const playlistRow = page.locator('.ds-sidebar [data-asset-drop-kind="playlist"]', { hasText: 'Night rain' });
    await playlistRow.waitFor();
    assert.equal(await page.locator('.sound-page .sound-searchbar').count(), 0, 'the sound library is not shown yet');
    await playlistRow.locator('.row-main').click();
    const activeTab = page.locator('.source-tabs .source-tab.active [role="tab"]');
    await eventually(async () => ((await activeTab.textContent()) ?? '').includes('Night rain'), 'the playlist tab is the active tab');
    const names = await page.$$eval('.source-tabs [role="tab"]', (tabs) => tabs.map((tab) => tab.textContent));
    assert.equal(names.filter((name) => name.includes('Night rain')).length, 1, `tabs: ${JSON.stringify(names)}`);
    await page.screenshot({ path: join(screenshotDir, 'sound-playlist-from-chat.png') });
  });
});
