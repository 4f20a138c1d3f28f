// The preferences overlay of the shipped main page against the stand-in: a failed read of the
// project-library settings shown in its tab with Retry while the other tabs work; the accent of
// the light theme when nothing is chosen (a preview undone, an Apply of another field); and the
// feedback dialog opened from the tray over the open preferences, which Escape closes alone.
// Screenshots go to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

describe('preferences overlay in Chromium', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;
  let settingsFail = true;
  const endpoint = switchableEndpoint();
  const overlay = () => page.locator('.prefs-window-overlay');
  const section = () => page.locator('.preferences-content');
  const tab = (label) => page.locator('.preferences-tab', { hasText: label });
  const shoot = (name) => page.screenshot({ path: join(screenshotDir, `preferences-overlay-${name}.png`) });
  const shellAccent = () =>
    page.locator('.design-shell').evaluate((shell) => ({
      inline: shell.style.getPropertyValue('--ds-accent'),
      shown: getComputedStyle(shell).getPropertyValue('--ds-accent').trim(),
    }));
  const storedAppearance = () => page.evaluate(() => JSON.parse(localStorage.getItem('quillarby.designShell.appearance') ?? 'null'));
  const openPreferences = async () => {
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await page.locator('.preferences-card[aria-busy="false"]').waitFor({ timeout: 30000 });
  };
  const closePreferences = async () => {
    await page.getByRole('button', { name: 'Close preferences' }).click();
    await overlay().waitFor({ state: 'detached' });
  };
  // Closing undoes the previews in a render after the panel went away.
  const accentBecomes = async (expected) => {
    let last;
    await eventually(async () => {
      last = await shellAccent();
      return last.inline === expected.inline && last.shown === expected.shown;
    }, `the shell's accent ${JSON.stringify(expected)}`, 5000).catch(() => assert.deepEqual(last, expected));
  };

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    sidecar = await startSidecar({ library: [] });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    // The project library's settings fail until the test lets them through.
    await browser.context.route(/\/project-library\/settings$/, async (route) => {
      if (!settingsFail || route.request().method() !== 'GET') return route.continue();
      const response = await route.fetch();
      await route.fulfill({ response, status: 503, body: JSON.stringify({ error: { code: 'unavailable', message: 'Project store is busy.' } }) });
    });
    page = await openWorkbench(browser.context);
    await page.setViewportSize({ width: 1280, height: 800 });
    // Discarding unapplied changes is confirmed.
    page.on('dialog', (dialog) => void dialog.accept());
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('shows a failed project-library read with Retry, and the other tabs still work', async () => {
    await openPreferences();
    await tab('Project Library').click();
    const failure = section().getByRole('alert');
    await failure.waitFor({ timeout: 30000 });
    assert.equal(await failure.textContent(), 'The project library settings could not be read. Project store is busy.');
    await shoot('library-failed');

    await tab('Pet Dialog').click();
    await section().locator('input').first().fill('Pip');
    assert.ok((await tab('Pet Dialog').textContent()).includes('•'));
    assert.equal(await page.getByRole('button', { name: 'Apply' }).isEnabled(), true);

    settingsFail = false;
    await tab('Project Library').click();
    await section().getByRole('button', { name: 'Retry' }).click();
    await section().getByText('No project library paths').waitFor();
    assert.equal(await section().getByRole('switch', { name: 'Watch folder' }).isEnabled(), true);
    assert.ok(!(await tab('Project Library').textContent()).includes('•'));
    await closePreferences();
  });

  it('keeps the light theme on its own accent after a preview is undone', async () => {
    await page.getByRole('button', { name: 'Switch to light theme' }).click();
    assert.deepEqual(await shellAccent(), { inline: '', shown: '#a8513b' });
    await openPreferences();
    await tab('Display').click();
    assert.equal(await section().getByRole('button', { name: 'Accent 1' }).getAttribute('aria-pressed'), 'true');
    await section().getByRole('button', { name: 'Accent 3' }).click();
    assert.deepEqual(await shellAccent(), { inline: '#5a86c8', shown: '#5a86c8' });
    await closePreferences();
    await accentBecomes({ inline: '', shown: '#a8513b' });

    // Opening and closing without a change pins nothing either; the dark theme shows its own accent.
    await openPreferences();
    await closePreferences();
    await page.getByRole('button', { name: 'Switch to dark theme' }).click();
    await accentBecomes({ inline: '', shown: '#e0795c' });
    assert.equal((await storedAppearance()).accent, null);
  });

  it('stores the palette accent, not the light token, when another display field is applied in the light theme', async () => {
    await page.getByRole('button', { name: 'Switch to light theme' }).click();
    await openPreferences();
    await tab('Display').click();
    await section().getByRole('button', { name: 'Compact' }).click();
    await page.getByRole('button', { name: 'Apply' }).click();
    await eventually(async () => (await storedAppearance()).density === 'compact', 'the applied density');
    assert.deepEqual(await storedAppearance(), { theme: 'light', accent: '#e0795c', density: 'compact' });
    await closePreferences();
    await page.getByRole('button', { name: 'Switch to dark theme' }).click();
    await accentBecomes({ inline: '#e0795c', shown: '#e0795c' });
  });

  it('shows the feedback dialog from the tray above the preferences; Escape closes the dialog alone', async () => {
    await openPreferences();
    await browser.host.emit(page, 'tray-menu-action', { action: 'feedback' });
    const dialog = page.getByRole('dialog', { name: 'Send Feedback' });
    await dialog.waitFor();
    // The subject field is what the user sees at its place, and it has the keyboard.
    const onTop = await dialog.getByPlaceholder("What's this about?").evaluate((field) => {
      const box = field.getBoundingClientRect();
      return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === field && document.activeElement === field;
    });
    assert.equal(onTop, true);
    // Its scrim dims the preferences behind it (black at 42 %), and a press on it is the scrim's.
    const scrim = await page.evaluate(() => {
      const card = document.querySelector('.preferences-card').getBoundingClientRect();
      const pressed = document.elementFromPoint(card.left + 40, card.bottom - 40);
      return { pressed: pressed?.getAttribute('aria-label') ?? null, colour: pressed ? getComputedStyle(pressed).backgroundColor : null };
    });
    assert.deepEqual(scrim, { pressed: 'Close feedback', colour: 'rgba(0, 0, 0, 0.42)' });
    await page.keyboard.type('Seen');
    assert.equal(await dialog.getByPlaceholder("What's this about?").inputValue(), 'Seen');
    // The screenshot shows the dialog once it has faded in.
    await dialog.evaluate((card) => Promise.all(card.closest('.ds-modal-layer').getAnimations({ subtree: true }).map((animation) => animation.finished)));
    await shoot('feedback-over-preferences');

    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await overlay().count(), 1, 'the preferences stay open');
    await page.keyboard.press('Escape');
    await overlay().waitFor({ state: 'detached' });
  });
});
