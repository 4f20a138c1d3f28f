// The preferences panel in Chromium against the stand-in sidecar: the first-run panel closes with
// its own button; a chord recorded in the Shortcuts tab is applied and written to vx_config.json;
// a save the sidecar fails leaves the file alone and the tab marked. Screenshots of the first-run
// panel, the Shortcuts tab and a recording row go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { distDir, eventually, launchWithEndpoint, pageOrigin, servePages, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

describe('preferences panel in Chromium', { timeout: 180000 }, () => {
  let browser;
  let page;
  let sidecar;
  let appDir;
  let failFlag;
  const hotkeyCalls = [];
  const endpoint = switchableEndpoint();
  const toasts = () => page.evaluate(() => window.seenToasts);
  const vxConfig = async () => JSON.parse(await readFile(join(appDir, 'vx_config.json'), 'utf8'));
  const shortcutsTab = () => page.locator('.preferences-tab', { hasText: 'Shortcuts' });
  const toggleKey = () => page.locator('[data-command="app.window.toggleVisibility"] .shortcut-key');

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    appDir = await mkdtemp(join(tmpdir(), 'quillarby-prefs-'));
    failFlag = join(appDir, 'fail-next-save');
    sidecar = await startSidecar({ appDir, library: [], env: { QUILLARBY_TEST_FAIL_SAVE_FLAG: failFlag } });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    // The page runs with the test host shim, so Apply replaces the (recorded) hot key first.
    browser.host.setCommand('replace_global_shortcuts', ({ overrides }) => {
      hotkeyCalls.push(overrides);
      return { tray: true, globalShortcut: overrides['app.window.toggleVisibility']?.[0] ?? '', updater: '', singleInstance: true };
    });
    await browser.context.addInitScript(() => {
      window.seenToasts = [];
      window.addEventListener('quillarby:toast', (event) => window.seenToasts.push(event.detail?.message));
    });
    await servePages(browser.context, { roots: [distDir] });
    page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(`${pageOrigin}/index.html`);
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (appDir) await rm(appDir, { recursive: true, force: true });
  });

  it('shows the first-run panel and closes it with its own button', async () => {
    const panel = page.locator('.ds-settings-page.bridge-setup-page');
    await panel.waitFor({ timeout: 60000 });
    assert.equal(await panel.locator('h2').textContent(), 'Set up REAPER Bridge');
    assert.ok((await panel.locator('.preferences-lead').textContent()).includes('REAPER'));
    await page.screenshot({ path: join(screenshotDir, 'preferences-first-run.png') });
    await panel.getByRole('button', { name: 'Set up later' }).click();
    await page.locator('.prefs-window-overlay').waitFor({ state: 'detached' });
  });

  it('records a chord, applies it and writes it into vx_config.json', async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await page.locator('.preferences-card[aria-busy="false"]').waitFor();
    await shortcutsTab().click();
    await page.screenshot({ path: join(screenshotDir, 'preferences-shortcuts.png') });
    await toggleKey().click();
    assert.equal(await toggleKey().textContent(), 'Press keys or scroll…');
    await page.screenshot({ path: join(screenshotDir, 'preferences-recording.png') });
    await page.keyboard.press('Alt+KeyK');
    assert.equal(await toggleKey().textContent(), 'Alt+K');
    assert.ok((await shortcutsTab().textContent()).includes('•'));
    await page.getByRole('button', { name: 'Apply' }).click();
    await eventually(async () => (await toasts()).includes('Preferences saved'), 'the Apply toast');
    await page.screenshot({ path: join(screenshotDir, 'preferences-applied.png') });
    assert.ok(!(await shortcutsTab().textContent()).includes('•'));
    assert.deepEqual((await vxConfig()).shortcuts, { version: 1, overrides: { 'app.window.toggleVisibility': ['Alt+KeyK'] } });
    assert.deepEqual(hotkeyCalls, [{ 'app.window.toggleVisibility': ['Alt+KeyK'] }]);
  });

  it('keeps the tab marked and the file alone when the save fails', async () => {
    await writeFile(failFlag, '');
    await toggleKey().click();
    await page.keyboard.press('Control+Alt+KeyJ');
    assert.equal(await toggleKey().textContent(), 'Ctrl+Alt+J');
    await page.getByRole('button', { name: 'Apply' }).click();
    await eventually(async () => (await toasts()).at(-1) === 'Some settings were not saved: Preferences (The preferences could not be saved (test switch).)', 'the summary toast');
    assert.ok((await shortcutsTab().textContent()).includes('•'));
    assert.deepEqual((await vxConfig()).shortcuts.overrides, { 'app.window.toggleVisibility': ['Alt+KeyK'] });
    // The hot key was replaced, then put back when the save failed.
    assert.deepEqual(hotkeyCalls.slice(1), [{ 'app.window.toggleVisibility': ['Primary+Alt+KeyJ'] }, { 'app.window.toggleVisibility': ['Alt+KeyK'] }]);
  });
});
