// The chat panel's smaller parts in Chromium. The smart-search cards play through the stand-in's
// real preview player (owner "chat"): a card plays, its state follows the player's status to the
// end of the sound, ends when another owner takes the player over, shows a refused start, and a
// card dragged out of the window is handed to the host's drag-out and recorded as "drag_adopt".
// Saves screenshots of the cards, the clarification dialog, the skill menu with the host picker,
// the preset editor and the quick-chat lists to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { wavBytes } from './fixtures/wavFiles.mjs';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const rate = 8000;

describe('chat parts in Chromium', { timeout: 180000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  let baseUrl;
  const sounds = {};
  const endpoint = switchableEndpoint();
  const shots = join(webDir, 'test-results');
  const probe = (method, ...args) => page.evaluate(([m, a]) => window.chatPartsProbe[m](...a), [method, args]);
  const api = async (path) =>
    (await fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } })).json();
  const card = (name) => page.getByRole('button', { name: new RegExp(`(Play|Stop) ${name}$`) });
  const pressed = async (name) => (await card(name).getAttribute('aria-pressed')) === 'true';
  const open = async (query) => {
    await page.goto(`${baseUrl}?${query}`);
    await page.waitForFunction(() => window.chatPartsProbe !== undefined);
  };

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillarby-chat-parts-'));
    await mkdir(join(folder, 'sounds'));
    await writeFile(join(folder, 'sounds', 'short blip.wav'), wavBytes({ sampleRate: rate, samples: rate * 0.8 }));
    await writeFile(join(folder, 'sounds', 'long drone.wav'), wavBytes({ sampleRate: rate, samples: rate * 30, frequency: 110 }));
    sidecar = await startSidecar({ library: [join(folder, 'sounds')] });
    endpoint.set(sidecar);
    for (const query of ['short', 'long']) {
      const found = await eventually(async () => (await api(`/sound-library/search?q=${query}`)).records?.[0], `the ${query} sound indexed`);
      sounds[query] = { assetId: found.id, path: found.path, name: found.name ?? found.filename };
    }
    browser = await launchWithEndpoint(endpoint);
    page = await openProbePage(browser.context, 'chatParts', 'chatPartsProbe');
    baseUrl = page.url().split('?')[0];
    await mkdir(shots, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  const showCards = async (extra = []) => {
    await open('part=cards');
    await probe('show', {
      query: 'door slam',
      sounds: [
        { ...sounds.long, score: 0.92, duration: 30 },
        { ...sounds.short, score: 0.71, duration: 0.8 },
        ...extra,
      ],
      warning: 'Provider answered HTTP 429',
    });
    await card(sounds.long.name).waitFor();
  };

  it('plays a card through the preview player and follows its status to the end of the sound', async () => {
    await showCards();
    await card(sounds.long.name).click();
    await eventually(() => pressed(sounds.long.name), 'the long card playing');
    const playing = await eventually(async () => {
      const status = await probe('status');
      return status.owner === 'chat' && status.state === 'playing' ? status : null;
    }, 'the player playing for the chat');
    assert.ok(playing.commandId > 0);
    await page.screenshot({ path: join(shots, 'chat-parts-cards.png'), clip: { x: 0, y: 0, width: 640, height: 220 } });

    // Another card switches playback; the short sound ends by itself and the poll notices.
    await card(sounds.short.name).click();
    await eventually(async () => (await pressed(sounds.short.name)) && !(await pressed(sounds.long.name)), 'the switch to the short card');
    await eventually(async () => !(await pressed(sounds.short.name)), 'the end of the short sound through status polling');
    const ended = await probe('status');
    assert.deepEqual([ended.owner, ended.state], ['chat', 'stopped']);
    assert.equal(await page.getByRole('alert').count(), 0);
  });

  it('stops a playing card on a second click', async () => {
    await showCards();
    await card(sounds.long.name).click();
    await eventually(() => pressed(sounds.long.name), 'playing');
    await card(sounds.long.name).click();
    await eventually(async () => (await probe('status')).state === 'stopped', 'the player stopped');
    assert.equal(await pressed(sounds.long.name), false);
  });

  it('ends its playing state when another owner takes the player over', async () => {
    await showCards();
    await card(sounds.long.name).click();
    await eventually(async () => (await probe('status')).state === 'playing', 'the chat playing');
    assert.deepEqual(await probe('playAs', 'sounds', sounds.long.path), { owner: 'sounds', state: 'playing' });
    await eventually(async () => !(await pressed(sounds.long.name)), 'the card no longer playing');
    const status = await probe('status');
    assert.deepEqual([status.owner, status.state], ['sounds', 'playing'], 'the chat sent nothing that stopped the new owner');
  });

  it('shows the stand-in\'s refusal of a file outside the library', async () => {
    const outside = join(folder, 'elsewhere.wav');
    await writeFile(outside, wavBytes({ sampleRate: rate, samples: rate }));
    await showCards([{ assetId: 999, path: outside, name: 'Elsewhere' }]);
    await card('Elsewhere').click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    assert.equal(await alert.textContent(), 'The file is outside the sound library folders.');
    assert.equal(await pressed('Elsewhere'), false);
  });

  it('drags a card out of the window through the host and records drag_adopt', async () => {
    browser.host.setCommand('plugin:drag|start_drag', () => ({ result: 'Dropped' }));
    const posted = [];
    const onRequest = (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/chat/personalization/events')) posted.push(request.postDataJSON());
    };
    page.on('request', onRequest);
    try {
      await showCards();
      await card(sounds.long.name).click();
      const box = await card(sounds.short.name).boundingBox();
      await page.mouse.move(box.x + 40, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + 80, box.y + box.height / 2, { steps: 4 });
      await page.mouse.move(0, box.y + box.height / 2, { steps: 4 });
      await page.mouse.up();
      await eventually(() => posted.length === 1, 'the preference event');
      assert.deepEqual(
        { ...posted[0], clientEventId: typeof posted[0].clientEventId },
        { clientEventId: 'string', action: 'drag_adopt', origin: 'chat_search', assetIds: [sounds.short.assetId], query: 'door slam', previewedAboveIds: [sounds.long.assetId] },
      );
      const drag = browser.host.calls.find((call) => call.command === 'plugin:drag|start_drag');
      assert.deepEqual(drag.args.item, [sounds.short.path]);
    } finally {
      page.off('request', onRequest);
    }
  });

  it('shows the other parts for a look', async () => {
    await open('part=clarification');
    const dialog = page.getByRole('dialog', { name: 'Choose the next search approach' });
    await dialog.waitFor();
    assert.equal(await page.locator('.ds-workbench').getAttribute('inert'), '');
    await eventually(async () => (await page.evaluate(() => document.activeElement?.getAttribute('role'))) === 'radio', 'the first option focused');
    await page.screenshot({ path: join(shots, 'chat-parts-clarification.png') });
    await page.keyboard.press('Escape');
    await eventually(async () => (await page.locator('.design-shell').getAttribute('data-closed')) === '1', 'Escape cancelling');

    await open('part=skills');
    await page.getByRole('combobox', { name: 'Search Skills' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.screenshot({ path: join(shots, 'chat-parts-skills.png'), clip: { x: 0, y: 0, width: 860, height: 380 } });

    await open('part=preset');
    await page.getByRole('dialog', { name: 'Edit Skill prompt preset' }).waitFor();
    await page.getByRole('button', { name: 'Preset', exact: true }).click();
    await page.screenshot({ path: join(shots, 'chat-parts-preset.png') });

    await open('part=quick');
    await page.getByText('Footsteps on gravel').first().waitFor();
    await page.screenshot({ path: join(shots, 'chat-parts-quick.png'), clip: { x: 0, y: 0, width: 700, height: 260 } });
  });
});
