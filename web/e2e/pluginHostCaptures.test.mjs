// The plug-in browser of the shipped main page over the stand-in with the plug-in host under wine:
// a scan lists the Windows build's VST2 test plug-in from a plug-in folder, "Capture screenshots"
// runs the host on it, and the gallery shows the picture the host captured (the test plug-in's
// fixed quadrants). Needs wine64 and the win64 build (scripts/test.sh builds it before these
// tests) and an X display for wine (scripts/display.sh).
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openPluginBrowser, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const repoRoot = join(webDir, '..');
const pluginBuild = join(repoRoot, 'build', 'win64', 'plugin_host');
const hostProgram = join(pluginBuild, 'src', 'windows', 'Quillarby Plugin Host.exe');
const vst2Fixture = join(pluginBuild, 'testplugins', 'vst2_fixture.dll');
const wineLoader = '/usr/lib/wine/wine64';
const screenshotDir = join(webDir, 'test-results');

const missing = [
  !existsSync(wineLoader) && `wine64 (${wineLoader})`,
  !(existsSync(hostProgram) && existsSync(vst2Fixture)) && `the win64 build of the plug-in host and its test plug-ins (${pluginBuild}: cmake --preset win64 && cmake --build --preset win64)`,
].filter(Boolean);
const skip = missing.length > 0 ? `needs ${missing.join(' and ')}` : false;

/** The colours the still test editor paints, as [x, y, r, g, b] (see plugin_host/tests/wine/host_cases.py). */
const paintedPixels = [
  [20, 20, 200, 30, 30],
  [300, 20, 30, 160, 60],
  [20, 220, 40, 60, 200],
  [300, 220, 230, 230, 230],
  [160, 120, 0, 0, 0],
];

describe('plug-in host captures in the plug-in browser', { timeout: 300000, skip }, () => {
  let pluginDir;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();

  before(async () => {
    assert.ok(process.env.DISPLAY, 'wine needs an X display: run under scripts/display.sh (start_test_display)');
    pluginDir = await mkdtemp(join(tmpdir(), 'quillarby-plugin-folder-'));
    // The VST2 test plug-in behaves as its file name says: "Still" paints a fixed picture.
    await mkdir(join(pluginDir, 'VST2'));
    await copyFile(vst2Fixture, join(pluginDir, 'VST2', 'Still.dll'));
    sidecar = await startSidecar({
      library: null,
      env: {
        QUILLARBY_PLUGIN_DIRS: pluginDir,
        QUILLARBY_PLUGIN_HOST: hostProgram,
        WINEPREFIX: process.env.QUILLARBY_WINEPREFIX || join(repoRoot, 'build', 'wineprefix'),
      },
    });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    page = await openPluginBrowser(browser.context);
    await mkdir(screenshotDir, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (pluginDir) await rm(pluginDir, { recursive: true, force: true });
  });

  it('scans the plug-in folder with the host and shows the editor picture it captured', async () => {
    await page.getByText('Build your plugin library').waitFor();
    await page.getByRole('button', { name: 'Scan plugins', exact: true }).first().click();
    const card = page.locator('article.plugin-card').filter({ has: page.locator('.plugin-card-name', { hasText: /^Test Still$/ }) });
    // The first run in a new wine prefix makes the prefix first.
    await card.waitFor({ timeout: 120000 });
    assert.match(await card.innerText(), /Quillarby Tests/);
    assert.match(await card.innerText(), /VST2/);

    await page.getByRole('button', { name: 'Capture screenshots', exact: true }).click();
    await eventually(async () => (await card.locator('img').count()) === 1, 'the card shows the captured picture', 120000);
    const image = card.locator('img');
    await eventually(() => image.evaluate((element) => element.complete && element.naturalWidth > 0), 'the picture loaded');

    const seen = await image.evaluate((element, points) => {
      const canvas = document.createElement('canvas');
      canvas.width = element.naturalWidth;
      canvas.height = element.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(element, 0, 0);
      return {
        width: element.naturalWidth,
        height: element.naturalHeight,
        pixels: points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3))),
      };
    }, paintedPixels);
    assert.deepEqual({ width: seen.width, height: seen.height }, { width: 320, height: 240 });
    assert.deepEqual(seen.pixels, paintedPixels.map(([, , r, g, b]) => [r, g, b]), 'the picture is what the test editor painted');

    const answer = await fetch(`http://127.0.0.1:${sidecar.port}/plugins`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
    const [record] = (await answer.json()).plugins;
    assert.equal(record.id, 'vst2:VST2/Still.dll#1364423785');
    assert.equal(record.image.source, 'capture');
    assert.equal(record.captureStatus, 'ready');

    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    await page.screenshot({ path: join(screenshotDir, 'plugins-host-capture.png') });
  });
});
