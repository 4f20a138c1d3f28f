// The main window's workbench in Chromium against the stand-in sidecar: the chrome renders (a main
// landmark, thin scrollbars, the brand's light over its word), the status footer follows the
// sidecar going down and coming back, and the start-up loader leaves on its own schedule whatever
// the sidecar does. Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, installHostShim, launchChromium, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

const dotTitles = (page) =>
  page.evaluate(() =>
    ['bridge', 'api'].map((light) => {
      const dot = document.querySelector(`.ds-runtime-dot[data-light="${light}"]`);
      return `${dot?.className} | ${dot?.getAttribute('title')}`;
    }),
  );

const waitForDots = (page, expected, timeout = 20000) =>
  page.waitForFunction(
    (want) =>
      ['bridge', 'api'].every((light, index) => {
        const dot = document.querySelector(`.ds-runtime-dot[data-light="${light}"]`);
        return `${dot?.className} | ${dot?.getAttribute('title')}` === want[index];
      }),
    expected,
    { timeout },
  );

const upDots = ['ds-runtime-dot error | Bridge: unavailable', 'ds-runtime-dot error | API: not_configured'];
const downDots = ['ds-runtime-dot error | Bridge: unavailable', 'ds-runtime-dot error | API: unavailable'];
const waitingDots = ['ds-runtime-dot waiting | Bridge: checking', 'ds-runtime-dot waiting | API: checking'];

describe('workbench in Chromium', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;
  let host;
  const endpoint = switchableEndpoint();

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    sidecar = await startSidecar();
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint, { showScrollbars: true });
    ({ host } = browser);
    page = await openWorkbench(browser.context);
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('renders titlebar, app menu, navigation and footer in the dark theme', async () => {
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    await waitForDots(page, upDots);
    const toolbar = page.getByRole('banner', { name: 'Application toolbar' });
    for (const name of ['Open menu', 'Toggle sidebar', 'Back', 'Forward', 'Send feedback', 'Switch to light theme', 'Toggle inspector', 'Minimize window', 'Maximize window', 'Close window']) {
      assert.equal(await toolbar.getByRole('button', { name, exact: true }).count(), 1, name);
    }
    const navigation = page.getByRole('navigation', { name: 'Primary modules' });
    assert.deepEqual(await navigation.getByRole('button').allInnerTexts(), ['New Chat', 'Sounds', 'Projects', 'Plugins', 'Tools']);
    const shell = await page.evaluate(() => {
      const root = document.querySelector('.design-shell');
      return { theme: root?.getAttribute('data-theme'), background: getComputedStyle(root).backgroundColor, footer: document.querySelector('.ds-runtime-status')?.textContent };
    });
    assert.equal(shell.theme, 'dark');
    assert.match(shell.background, /^rgb\((\d{1,2}), \1, \1\)$/, `a dark grey background, got ${shell.background}`);
    assert.equal(shell.footer, 'BridgeAPI');
    await page.screenshot({ path: join(screenshotDir, 'workbench.png') });

    await page.getByRole('button', { name: 'Open menu' }).click();
    assert.deepEqual(await page.getByRole('menuitem').allInnerTexts(), ['Preference', 'Check for Update', 'Check for updates', 'Website', 'Quit Quillarby']);
    assert.equal(await page.getByRole('menuitemcheckbox', { name: 'Auto Play' }).getAttribute('aria-checked'), 'true');
    await page.screenshot({ path: join(screenshotDir, 'workbench-menu.png') });
    await page.getByRole('button', { name: 'Close menu' }).click();

    await page.getByRole('button', { name: 'Sounds', exact: true }).click();
    assert.equal(await page.locator('.ds-module-cache').getAttribute('data-active-module'), 'sound_library');
    assert.equal(await page.getByRole('button', { name: 'Toggle inspector' }).isEnabled(), true);
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    assert.equal(await page.locator('.ds-module-cache').getAttribute('data-active-module'), 'chat');

    await page.getByRole('button', { name: 'Send feedback' }).click();
    await page.getByPlaceholder("What's this about?").fill('Shell check');
    await page.getByPlaceholder(/Describe what happened/).fill('The footer is red.');
    host.setCommand('send_feedback', () => {
      throw new Error('FEEDBACK_UNAVAILABLE');
    });
    // The chat composer under the dialog has a "Send" button of its own.
    await page.getByRole('dialog', { name: 'Send Feedback' }).getByRole('button', { name: 'Send', exact: true }).click();
    assert.equal(await page.getByRole('alert').innerText(), 'Feedback service is not configured yet.');
    await page.screenshot({ path: join(screenshotDir, 'workbench-feedback.png') });
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  it('is a main landmark with thin pill scrollbars, and the brand light follows the pointer across the word', async () => {
    assert.equal(await page.getByRole('main').getAttribute('class'), 'design-shell');
    // The sidebar tree keeps a stable gutter: the width of its scrollbar even when nothing scrolls.
    assert.equal(await page.locator('.ds-sidebar-tree-scroll').evaluate((tree) => tree.offsetWidth - tree.clientWidth), 10);

    const word = await page.locator('.ds-brand-word').boundingBox();
    const light = () => page.locator('.ds-brand-face').evaluate((face) => parseFloat(getComputedStyle(face).getPropertyValue('--hover-light-x')));
    await page.mouse.move(word.x + 1, word.y + word.height / 2);
    assert.ok((await light()) < 5, `light at the word's left edge: ${await light()}%`);
    await page.mouse.move(word.x + word.width - 1, word.y + word.height / 2);
    assert.ok((await light()) > 95, `light at the word's right edge: ${await light()}%`);
    await page.mouse.move(word.x + word.width / 2, word.y + word.height + 60);

    // A result table that scrolls has the 10 px pill; the tab strip above it, whose tabs lie over
    // its bottom line, has no scrollbar.
    await page.getByRole('button', { name: 'Sounds', exact: true }).click();
    await page.setViewportSize({ width: 1280, height: 520 });
    const bars = await eventually(
      () =>
        page.evaluate(() => {
          const table = document.querySelector('.ds-data-table-wrap');
          const strip = document.querySelector('.source-tabs');
          return table && strip && table.scrollHeight > table.clientHeight ? { table: table.offsetWidth - table.clientWidth, strip: strip.offsetWidth - strip.clientWidth } : null;
        }),
      'a result table that scrolls',
    );
    assert.deepEqual(bars, { table: 10, strip: 0 });
    await page.screenshot({ path: join(screenshotDir, 'workbench-scrollbars.png') });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('switches to the light theme and resizes the sidebar within its limits', async () => {
    await page.getByRole('button', { name: 'Switch to light theme' }).click();
    assert.equal(await page.locator('.design-shell').getAttribute('data-theme'), 'light');
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('quillarby.designShell.appearance'))).theme, 'light');
    await page.screenshot({ path: join(screenshotDir, 'workbench-light.png') });
    await page.getByRole('button', { name: 'Switch to dark theme' }).click();
    assert.equal(await page.locator('.design-shell').getAttribute('data-theme'), 'dark');

    const sidebarWidth = () => page.locator('.ds-sidebar').evaluate((element) => element.getBoundingClientRect().width);
    const handle = await page.getByRole('separator', { name: 'Drag to resize sidebar' }).boundingBox();
    await page.mouse.move(handle.x + 3, handle.y + 300);
    await page.mouse.down();
    await page.mouse.move(handle.x + 400, handle.y + 300, { steps: 4 });
    await page.mouse.up();
    assert.equal(await sidebarWidth(), 380);
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('quillarby.designShell.sidebarState'))), { open: true, width: 380 });

    await page.getByRole('button', { name: 'Toggle sidebar' }).click();
    assert.equal(await sidebarWidth(), 0);
    assert.equal(await page.getByRole('separator', { name: 'Drag to resize sidebar' }).count(), 0);
    await page.getByRole('button', { name: 'Toggle sidebar' }).click();
  });

  it('footer follows the sidecar going down and coming back', async () => {
    await waitForDots(page, upDots);
    await sidecar.kill();
    endpoint.set(null);
    await waitForDots(page, downDots);
    await page.screenshot({ path: join(screenshotDir, 'workbench-sidecar-down.png') });
    // The ended sidecar's data dir goes with it; the new one gets its own.
    await sidecar.stop();

    sidecar = await startSidecar();
    endpoint.set(sidecar);
    await host.emit(page, 'sidecar-ready');
    await waitForDots(page, upDots);

    // An exit event shows yellow dots for 2 s before discovery runs again.
    await host.emit(page, 'sidecar-exited');
    assert.deepEqual(await dotTitles(page), waitingDots);
    await waitForDots(page, upDots);
  });
});

describe('start-up loader in Chromium', { timeout: 120000 }, () => {
  const cases = [
    ['no sidecar', () => null],
    ['a sidecar that never answers', () => new Promise(() => {})],
  ];
  for (const [name, getEndpoint] of cases) {
    it(`fades after 1 s and is gone 200 ms later with ${name}`, async () => {
      const browser = await launchChromium();
      try {
        await installHostShim(browser.context, { commands: { get_sidecar_endpoint: getEndpoint } });
        // Records when the workbench mounted and when the loader started leaving and was removed.
        await browser.context.addInitScript(() => {
          const times = (window.__loaderTimes = {});
          new MutationObserver(() => {
            const now = performance.now();
            const loader = document.getElementById('startup-loader');
            if (times.mounted === undefined && document.getElementById('root')?.childElementCount) times.mounted = now;
            if (times.leaving === undefined && loader?.classList.contains('is-leaving')) times.leaving = now;
            if (times.removed === undefined && times.mounted !== undefined && !loader) times.removed = now;
          }).observe(document, { subtree: true, childList: true, attributes: true });
        });
        const page = await openWorkbench(browser.context);
        await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
        const times = await page.evaluate(() => window.__loaderTimes);
        // The observer sees the mount only when the task that mounted the workbench (and started
        // the loader's timer in its effects) has ended, which on a busy machine is a good part of a
        // tenth of a second later; a loader that left at once or after half the time still fails.
        assert.ok(times.leaving - times.mounted >= 750, `faded ${times.leaving - times.mounted} ms after mount`);
        assert.ok(times.removed - times.leaving >= 190, `removed ${times.removed - times.leaving} ms after the fade`);
      } finally {
        await browser.close();
      }
    });
  }
});
