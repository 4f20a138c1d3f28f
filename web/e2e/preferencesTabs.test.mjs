// The preferences tabs in Chromium on the shipped main page, with the test host shim and the
// stand-in sidecar: a Bridge deployment that asks for a folder once (a cancelled dialog shows
// nothing), each Bridge state's pill and button, an AI test answer dropped after an edit, the
// project roots, a vanished audio device and the pet limits. Screenshots of every tab go to
// web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

describe('preferences tabs in Chromium', { timeout: 240000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();
  const dialogAnswers = [];
  const dialogCalls = [];
  const api = async (path, init = {}) =>
    (
      await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
        ...init,
        headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      })
    ).json();
  const toasts = () => page.evaluate(() => window.seenToasts);
  const tab = (label) => page.locator('.preferences-tab', { hasText: label });
  const section = () => page.locator('.preferences-content');
  const shoot = (name) => page.screenshot({ path: join(screenshotDir, `preferences-tab-${name}.png`) });

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    folder = await mkdtemp(join(tmpdir(), 'quillarby-prefs-tabs-'));
    await mkdir(join(folder, 'REAPER portable'));
    const devices = join(folder, 'devices.json');
    await writeFile(devices, JSON.stringify({ inputs: ['Desk mic'], outputs: ['Monitors', 'Headphones'], sampleRates: [44100, 48000], defaultLabel: 'Default device' }));
    sidecar = await startSidecar({ library: [], args: ['--test-bridge', '--test-reaper-resource=none', `--test-audio-devices=${devices}`] });
    endpoint.set(sidecar);
    // A stored input device that is no longer connected.
    const stored = await api('/settings/preferences');
    await api('/settings/preferences', {
      method: 'PUT',
      body: JSON.stringify({
        api: { apiBase: 'http://127.0.0.1:11434/v1', model: 'qwen3', streamResponse: true, showTokenUsage: true },
        bridge: { bridgeDir: '' },
        plugins: stored.plugins ?? { instrumentTarget: 'if-needed', hideOfflineHardware: true },
        audio: { sampleRate: 96000, inputDevice: 'Old USB mic', outputDevice: '' },
        pet: { memory: { nickname: '', vxCallName: '', relationship: '', preferences: '' } },
        shortcuts: { version: 1, overrides: {} },
      }),
    });
    browser = await launchWithEndpoint(endpoint);
    browser.host.setCommand('plugin:dialog|open', (args) => {
      dialogCalls.push(args.options);
      const next = dialogAnswers.shift();
      return next === undefined ? null : next;
    });
    await browser.context.addInitScript(() => {
      window.seenToasts = [];
      window.addEventListener('quillarby:toast', (event) => window.seenToasts.push(event.detail?.message));
    });
    page = await openWorkbench(browser.context);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await page.locator('.preferences-card[aria-busy="false"]').waitFor({ timeout: 60000 });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it('shows the Display tab and previews the theme on the workbench', async () => {
    await tab('Display').click();
    await section().getByRole('button', { name: 'Light' }).click();
    assert.equal(await page.locator('.design-shell').getAttribute('data-theme'), 'light');
    assert.equal(await page.locator('.prefs-window-overlay').getAttribute('data-theme'), 'light');
    // The card follows the theme: a light card behind the light theme's dark text.
    const lightness = () =>
      page.locator('.preferences-card').evaluate((card) => {
        const [r, g, b] = getComputedStyle(card).backgroundColor.match(/\d+/g).map(Number);
        return (r + g + b) / 3;
      });
    await eventually(async () => (await lightness()) > 200, 'a light card');
    await page.waitForTimeout(300);
    await shoot('display');
    await section().getByRole('button', { name: 'Dark' }).click();
    await eventually(async () => (await lightness()) < 60, 'a dark card again');
  });

  it('asks for a folder when REAPER is not found; a cancelled dialog shows nothing, a chosen one deploys', async () => {
    await tab('REAPER Bridge').click();
    const deploy = section().getByRole('button', { name: 'Connect REAPER' });
    assert.equal(await section().locator('.pref-pill').textContent(), 'Not deployed');
    await shoot('bridge');
    const toastsBefore = (await toasts()).length;
    await deploy.click();
    await eventually(() => dialogCalls.length === 1, 'the folder dialog');
    await eventually(async () => (await deploy.isEnabled()) && (await deploy.textContent()) === 'Connect REAPER', 'the attempt to end');
    assert.equal(await section().locator('.pref-error').count(), 0);
    assert.equal((await toasts()).length, toastsBefore);

    const chosen = join(folder, 'REAPER portable');
    dialogAnswers.push(chosen);
    await deploy.click();
    await eventually(() => dialogCalls.length === 2, 'the folder dialog again');
    assert.deepEqual(dialogCalls[1], { title: 'Choose REAPER resource path', directory: true, multiple: false });
    await eventually(async () => (await section().locator('.pref-pill').textContent()) === 'Installed · waiting for REAPER', 'the installed pill');
    assert.equal(await section().locator('input.mono').inputValue(), chosen);
    assert.ok((await stat(join(chosen, 'Scripts', 'Quillarby Bridge', 'quillarby_bridge.lua'))).isFile());
    assert.equal(dialogCalls.length, 2, 'the dialog is asked once per attempt');
    assert.equal(await section().locator('.pref-error').count(), 0);
    // The deployment's folder is the saved one, so the tab is not marked as changed.
    assert.ok(!(await tab('REAPER Bridge').textContent()).includes('•'));
  });

  it('shows each Bridge state with its pill and button', async () => {
    const states = [
      ['connected', 'Connected · queue empty', 'Re-deploy script', true],
      ['update_required', 'Bridge update required', 'Update Bridge', true],
      ['restart_required', 'Bridge updated · restart REAPER', 'Deployed · restart REAPER', false],
      ['deployment_invalid', 'Bridge installation needs repair', 'Repair Bridge', true],
      ['installed_not_running', 'Installed · waiting for REAPER', 'Re-deploy script', true],
    ];
    for (const [state, pill, button, enabled] of states) {
      await api('/test/bridge/deployment', { method: 'POST', body: JSON.stringify({ state, runningVersion: '1.0.0', availableVersion: '1.1.0' }) });
      await eventually(async () => (await section().locator('.pref-pill').textContent()) === pill, `the pill of ${state}`);
      const deploy = section().locator('.pref-deploy-row .pref-button.accent');
      assert.equal(await deploy.textContent(), button, state);
      assert.equal(await deploy.isEnabled(), enabled, state);
      if (state === 'connected') {
        assert.equal(await section().locator('.pref-status.ok').textContent(), '✓ Bridge heartbeat verified · 1.0.0');
        assert.equal(await section().locator('.pref-pill.accent').count(), 1);
        await shoot('bridge-connected');
      }
      if (state === 'restart_required') assert.equal(await section().locator('.pref-status.muted').textContent(), 'Bridge updated · restart REAPER · 1.1.0');
    }
  });

  it('drops a test answer that arrives after the model was edited', async () => {
    await tab('AI / LLM').click();
    assert.equal(await section().locator('.pref-chip.active').textContent(), 'Ollama (local)');
    let release;
    const held = new Promise((resolve) => (release = resolve));
    const testUrl = `http://127.0.0.1:${sidecar.port}/settings/ai/test`;
    await page.route(testUrl, async (route) => {
      if (route.request().method() === 'POST') await held;
      await route.continue();
    });
    await section().getByRole('button', { name: 'Test connection' }).click();
    await section().getByText('Connecting…').waitFor();
    await section().locator('input.mono').nth(1).fill('qwen3:14b');
    release();
    await eventually(async () => (await section().getByRole('button', { name: 'Test connection' }).isEnabled()), 'the test to be over');
    // Give the held answer time to arrive; it must change nothing.
    await page.waitForTimeout(500);
    assert.equal(await section().getByText('Connection OK').count(), 0);
    await page.unroute(testUrl);

    await section().getByRole('button', { name: 'Test connection' }).click();
    await section().getByText('Connection OK').waitFor();
    await section().getByText('Tool calls and result roundtrips verified, including streaming.').waitFor();
    await section().locator('#pref-api-key').fill('sk-secret-key');
    assert.equal(await section().locator('#pref-api-key').getAttribute('type'), 'password');
    await section().getByRole('button', { name: 'Show' }).click();
    assert.equal(await section().locator('#pref-api-key').getAttribute('type'), 'text');
    await shoot('ai');
    await section().getByRole('button', { name: 'Clear key' }).click();
    assert.equal(await section().locator('#pref-api-key').getAttribute('placeholder'), 'Key will be removed on Apply');
    assert.ok(!(await toasts()).some((message) => String(message).includes('sk-secret-key')), 'the key never reaches a toast');
  });

  it('adds several project folders once each and removes one from the menu', async () => {
    await tab('Project Library').click();
    await section().getByText('No project library paths').waitFor();
    dialogAnswers.push(['/projects/Film', ' /projects/film ', '/projects/Games']);
    const menuButton = section().getByRole('button', { name: 'Browse ▾' });
    await menuButton.click();
    await page.getByRole('menuitem', { name: 'Add path…' }).click();
    await section().getByText('/projects/Film; /projects/Games').waitFor();
    assert.deepEqual(dialogCalls.at(-1), { directory: true, multiple: true });
    await menuButton.focus();
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Add path…');
    await page.keyboard.press('End');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('title')), '/projects/Games');
    await shoot('library');
    await page.keyboard.press('Enter');
    await eventually(async () => (await section().locator('.pref-roots').textContent()) === '/projects/Film', 'the root removed');
    await page.keyboard.press('Escape');
    assert.equal(await page.getByRole('menu').count(), 0);
    assert.equal(await page.locator('.prefs-window-overlay').count(), 1, 'Escape closed only the menu');
    assert.ok((await tab('Project Library').textContent()).includes('•'));
  });

  it('keeps a vanished input device and an unlisted sample rate selectable, and the device selects still while devices load', async () => {
    await tab('Audio').click();
    await section().getByText('2 input / 2 output device(s) found.').waitFor();
    const inputs = await section().locator('select').nth(1).locator('option').allTextContents();
    assert.deepEqual(inputs, ['Default device', 'Old USB mic', 'Desk mic']);
    assert.equal(await section().locator('select').nth(1).inputValue(), 'Old USB mic');
    // The stored 96000 is not among the device's rates: it is shown, not another rate.
    assert.deepEqual(await section().locator('select').nth(0).locator('option').allTextContents(), ['44100', '48000', '96000']);
    assert.equal(await section().locator('select').nth(0).inputValue(), '96000');
    await shoot('audio');

    // Refresh Devices: the answer is held back, and the device selects wait for it.
    let release = () => {};
    const held = new Promise((resolve) => (release = resolve));
    const route = async (request) => {
      await held;
      await request.continue();
    };
    await page.route('**/settings/audio-devices', route);
    await section().getByRole('button', { name: 'Refresh Devices' }).click();
    await section().getByText('Loading devices...').waitFor();
    const disabled = () => section().locator('select').evaluateAll((selects) => selects.slice(1).map((select) => select.disabled));
    assert.deepEqual(await disabled(), [true, true]);
    assert.equal(await section().getByRole('button', { name: 'Refresh Devices' }).isDisabled(), true);
    release();
    await section().getByText('2 input / 2 output device(s) found.').waitFor();
    assert.deepEqual(await disabled(), [false, false]);
    await page.unroute('**/settings/audio-devices', route);
  });

  it('refuses the 25th character of the nickname and the 61st of the relationship', async () => {
    await tab('Pet Dialog').click();
    const nickname = section().locator('input').first();
    await nickname.pressSequentially('x'.repeat(25));
    assert.equal((await nickname.inputValue()).length, 24);
    const relationship = section().locator('textarea').first();
    await relationship.pressSequentially('y'.repeat(61));
    assert.equal((await relationship.inputValue()).length, 60);
    await section().locator('textarea').nth(1).fill('  quiet ambiences  ');
    await shoot('pet');
  });

  it('saves the edited tabs on Apply, the pet notes untrimmed', async () => {
    await page.getByRole('button', { name: 'Apply' }).click();
    await eventually(async () => (await api('/settings/preferences')).pet?.memory?.preferences === '  quiet ambiences  ', 'the saved pet notes');
    const saved = await api('/settings/preferences');
    assert.equal(saved.pet.memory.nickname, 'x'.repeat(24));
    assert.equal(saved.api.model, 'qwen3:14b');
    assert.ok(!(await toasts()).some((message) => String(message).includes('sk-secret-key')), 'the key never reaches a toast');
  });

  it("shows the plug-in browser's settings in the Plugins tab, saved on Apply, and the Shortcuts tab", async () => {
    await tab('Plugins').click();
    const destination = section().getByLabel('Instrument destination');
    await destination.waitFor();
    await shoot('plugins');
    await destination.selectOption('new-track');
    await page.getByRole('button', { name: 'Apply' }).click();
    await eventually(async () => (await api('/settings/preferences')).plugins?.instrumentTarget === 'new-track', 'the saved plug-in destination');
    await tab('Shortcuts').click();
    await section().getByText('Click a shortcut, then press the new key combination.').waitFor();
    await shoot('shortcuts');
  });
});
