// The project library of the shipped main page against the stand-in sidecar, with a folder of small
// REAPER project files: listing with media health, a favourite kept across a reload, a preview
// export, preview playback with a loop and a selection, a spot refused by the simulated Bridge, and
// a folder of the user's own added in the preferences (a refused one named with its reason).
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { wavBytes } from './fixtures/wavFiles.mjs';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');

const project = (tracks, media) =>
  ['<REAPER_PROJECT 0.1 "7.0"', ...Array.from({ length: tracks }, (_, i) => `  <TRACK\n    NAME "T${i + 1}"\n${media[i] ? `    <ITEM\n      <SOURCE WAVE\n        FILE "${media[i]}"\n      >\n    >\n` : ''}  >`), '>', ''].join('\n');

async function writeProjects(root) {
  await mkdir(join(root, 'Forest Walk', 'Audio'), { recursive: true });
  await mkdir(join(root, 'Door Set'), { recursive: true });
  await writeFile(join(root, 'Forest Walk', 'Audio', 'birds.wav'), wavBytes({ samples: 48000 * 2 }));
  await writeFile(join(root, 'Forest Walk', 'Forest Walk.rpp'), project(2, ['Audio/birds.wav', 'Audio/wind.wav']));
  await writeFile(join(root, 'Car Chase.rpp'), project(3, []));
  await writeFile(join(root, 'Door Set', 'door.wav'), wavBytes({ samples: 48000 * 3, frequency: 220 }));
  await writeFile(join(root, 'Door Set', 'Door Set.rpp'), project(1, ['door.wav']));
}

describe('project library in Chromium', { timeout: 180000 }, () => {
  let workDir;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();

  const api = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      method,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: answer.status, body: await answer.json() };
  };
  const card = (name) => page.getByRole('button', { name, exact: true });
  const toastText = (text) => page.locator('.ds-toast', { hasText: text }).waitFor({ timeout: 15000 });
  const recordOf = async (name) => (await api('GET', '/project-library/projects')).body.projects.find((record) => record.name === name);

  before(async () => {
    workDir = await mkdtemp(join(tmpdir(), 'quillarby-projects-'));
    await writeProjects(join(workDir, 'projects'));
    sidecar = await startSidecar({ library: null, env: { QUILLARBY_PROJECT_LIBRARY_DIRS: join(workDir, 'projects') }, args: ['--test-bridge'] });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    await browser.context.addInitScript(() => localStorage.getItem('quillarby.designShell.lang') ?? localStorage.setItem('quillarby.designShell.lang', 'en'));
    page = await openWorkbench(browser.context, '/index.html?module=project_library');
    await page.setViewportSize({ width: 1280, height: 860 });
    await mkdir(screenshotDir, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (workDir) await rm(workDir, { recursive: true, force: true });
  });

  it('lists the projects of the folder with their tracks and media health', async () => {
    for (const name of ['Forest Walk', 'Car Chase', 'Door Set']) await card(name).waitFor();
    assert.match(await card('Forest Walk').innerText(), /No Preview/);

    await page.getByRole('tab', { name: 'Table' }).click();
    const row = (name) => page.getByRole('row', { name, exact: true });
    const cell = (name, column) => row(name).locator(`[data-column="${column}"]`).innerText();
    const expected = [
      ['Forest Walk', '2', 'Missing Media', '2'],
      ['Car Chase', '3', 'No Media', '0'],
      ['Door Set', '1', 'Media Complete', '1'],
    ];
    for (const [name, tracks, health, media] of expected) {
      assert.equal(await cell(name, 'tracks'), tracks, `${name} tracks`);
      assert.equal(await cell(name, 'health'), health, `${name} health`);
      assert.equal(await cell(name, 'media'), media, `${name} media`);
    }
    await page.screenshot({ path: join(screenshotDir, 'projects-table.png') });

    // The filter menu narrows the list: only the project with missing media.
    await page.getByRole('button', { name: /All Projects/ }).click();
    await page.getByRole('menuitemradio', { name: /Missing Media/ }).click();
    await eventually(async () => (await page.getByRole('row').count()) === 2, 'one project row under the header');
    assert.equal(await row('Forest Walk').count(), 1);
    await page.getByRole('button', { name: /Missing Media/ }).click();
    await page.getByRole('menuitemradio', { name: /Missing Media/ }).click(); // again: back to all
    await eventually(async () => (await page.getByRole('row').count()) === 4, 'every project listed again');
    await page.getByRole('tab', { name: 'Gallery' }).click();
  });

  it('keeps a favourite across a reload', async () => {
    const star = card('Car Chase').getByRole('button', { name: 'Favorite' });
    await star.click();
    assert.equal(await star.getAttribute('aria-pressed'), 'true', 'marked at once');
    await eventually(async () => (await recordOf('Car Chase')).favorite === true, 'the favourite stored');
    await page.reload();
    await card('Car Chase').waitFor();
    await eventually(async () => (await card('Car Chase').getByRole('button', { name: 'Favorite' }).getAttribute('aria-pressed')) === 'true', 'the star after the reload');
    assert.equal(await card('Door Set').getByRole('button', { name: 'Favorite' }).getAttribute('aria-pressed'), 'false');
    await page.locator('#startup-loader').waitFor({ state: 'detached' });
    await page.screenshot({ path: join(screenshotDir, 'projects-gallery.png') });
  });

  it('exports a preview and shows it', async () => {
    await card('Door Set').click();
    await page.getByRole('button', { name: 'Export Preview' }).click();
    await toastText('Project preview loaded.');
    await eventually(async () => /Preview/.test(await card('Door Set').locator('.project-badge').first().innerText()) && !/No Preview/.test(await card('Door Set').innerText()), 'the card shows its preview');
    const record = await recordOf('Door Set');
    assert.equal(record.preview_status, 'Ready');
    assert.equal(record.preview_duration, 3);
    await eventually(async () => (await page.locator('.project-wave-svg path').count()) === 1, 'the player draws the mono preview');
    await eventually(async () => (await card('Door Set').locator('.project-card-wave').getAttribute('data-state')) === 'ready', 'the card waveform');
    assert.match(await page.locator('.project-wave-time').innerText(), /00:00\.00 \/ 00:03\.00/);
  });

  it('plays the preview with a loop over a selection', async () => {
    const wave = page.getByTestId('project-waveform');
    const box = await wave.boundingBox();
    await page.mouse.move(box.x + box.width * 0.2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.5, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await page.getByRole('button', { name: 'Loop', exact: true }).click();
    assert.equal(await page.getByRole('button', { name: 'Loop', exact: true }).getAttribute('aria-pressed'), 'true');
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    const status = await eventually(async () => {
      const answer = (await api('GET', '/audio-preview/status')).body;
      return answer.owner === 'projects' && answer.playing ? answer : null;
    }, 'the project preview playing');
    assert.equal(status.loop, true);
    assert.ok(Math.abs(status.rangeStart - 0.6) < 0.05, `range starts at the selection: ${status.rangeStart}`);
    assert.ok(Math.abs(status.rangeEnd - 1.5) < 0.05, `range ends at the selection: ${status.rangeEnd}`);
    await page.screenshot({ path: join(screenshotDir, 'projects-player.png') });
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await eventually(async () => !(await api('GET', '/audio-preview/status')).body.playing, 'the preview stopped');
  });

  it('spots the selection and shows the Bridge refusal in words', async () => {
    await page.getByRole('button', { name: 'Spot clip' }).click();
    await toastText('Quillarby Bridge is not running. Start it in REAPER and try again.');
    assert.deepEqual((await api('GET', '/test/bridge')).body.placed, []);

    await api('PUT', '/test/bridge', { state: 'ready' });
    await page.getByRole('button', { name: 'Spot clip' }).click();
    await toastText(/Spotted the 0\.9\ds selection to REAPER\./);
    const { placed } = (await api('GET', '/test/bridge')).body;
    assert.equal(placed.length, 1);
  });

  it("lists the projects of a folder of the user's own once it is added in the preferences", async () => {
    const own = join(workDir, 'My Own Projects');
    await mkdir(own);
    await writeFile(join(own, 'Jingle.rpp'), project(2, []));
    const gone = join(workDir, 'Unplugged Drive');
    const answers = [[gone], [own]];
    browser.host.setCommand('plugin:dialog|open', () => answers.shift() ?? null);
    const section = page.locator('.preferences-content');
    const addPath = async () => {
      await section.getByRole('button', { name: 'Browse ▾' }).click();
      await page.getByRole('menuitem', { name: 'Add path…' }).click();
    };
    await page.evaluate(() => window.dispatchEvent(new Event('quillarby:open-prefs')));
    await page.locator('.preferences-card[aria-busy="false"]').waitFor({ timeout: 60000 });
    await page.locator('.preferences-tab', { hasText: 'Project Library' }).click();

    // A folder that is no longer there: the save is refused and the toast says why.
    await addPath();
    await section.getByText(gone).waitFor();
    await page.getByRole('button', { name: 'Apply' }).click();
    await toastText(`Some settings were not saved: Project Library (Folder not found: ${gone})`);
    await section.getByRole('button', { name: 'Browse ▾' }).click();
    await page.getByRole('menuitem', { name: gone }).click();
    // The menu stays open for the next choice.
    await page.getByRole('menuitem', { name: 'Add path…' }).click();
    await section.getByText(`${join(workDir, 'projects')}; ${own}`).waitFor();
    await page.getByRole('button', { name: 'Apply' }).click();
    await toastText('Preferences saved');
    assert.deepEqual((await api('GET', '/project-library/settings')).body.roots, [join(workDir, 'projects'), own]);
    await eventually(async () => !(await page.locator('.preferences-tab', { hasText: 'Project Library' }).textContent()).includes('•'), 'the saved tab unmarked');
    await page.getByRole('button', { name: 'Close preferences' }).click();
    await page.locator('.prefs-window-overlay').waitFor({ state: 'detached' });
    await card('Jingle').waitFor();
    await card('Car Chase').waitFor();
    await page.screenshot({ path: join(screenshotDir, 'projects-own-folder.png') });
  });
});
