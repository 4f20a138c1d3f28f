// The find-similar source menu of the shipped main page, used with the mouse in Chromium against
// the stand-in sidecar: the app root takes focus from a clicked button, and the menu that click
// opened must stay open until a source is chosen.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from './harness/index.mjs';

describe('find-similar source menu with the mouse', { timeout: 120000 }, () => {
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();

  before(async () => {
    sidecar = await startSidecar();
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    await browser.context.addInitScript(() => localStorage.getItem('quillarby.designShell.lang') ?? localStorage.setItem('quillarby.designShell.lang', 'en'));
    page = await openWorkbench(browser.context, '/index.html?module=sound_library');
    await page.setViewportSize({ width: 1280, height: 860 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('stays open after the click that opened it and takes the source chosen with the mouse', async () => {
    const toggle = page.getByRole('button', { name: 'Switch reference audio source' });
    const run = page.locator('.find-similar-control__run');
    assert.equal(await run.getAttribute('title'), 'Selected sound in App');
    await toggle.click();
    const menu = page.locator('.find-similar-control__menu');
    await menu.waitFor();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await menu.count(), 1, 'the menu stays open');
    assert.equal(await toggle.getAttribute('aria-expanded'), 'true');
    await menu.getByRole('menuitemradio', { name: /Selected sound in DAW/ }).click();
    await menu.waitFor({ state: 'detached' });
    assert.equal(await run.getAttribute('title'), 'Selected sound in DAW');
  });
});
