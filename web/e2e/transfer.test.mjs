// Sending sounds out, in Chromium against the stand-in sidecar: renders of a sound and of a
// selection hold exactly the asked channels, mono fold or reversed samples (read back from the
// rendered files); a range outside the sound is refused with no file; spots go through the
// simulated REAPER Bridge, whose refusals reach the page in words. Saves transfer-view.png (the
// waveform view parts) to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { markedSample, markedWavBytes, readPcm16Wav } from './fixtures/markedWav.mjs';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const rate = 8000;
const frames = 4000; // 0.5 s

const valueOf = (outcome) => {
  assert.equal(outcome.ok, true, JSON.stringify(outcome));
  return outcome.value;
};
const failureOf = (outcome) => {
  assert.equal(outcome.ok, false, JSON.stringify(outcome));
  return outcome.failure;
};

describe('sending sounds out in Chromium', { timeout: 180000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  let assetId;
  const endpoint = switchableEndpoint();
  const probe = (method, ...args) => page.evaluate(([m, a]) => window.transferProbe[m](...a), [method, args]);
  const apiResponse = (path, init = {}) =>
    fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
    });
  const api = async (path, init = {}) => (await apiResponse(path, init)).json();
  const setBridge = (state) => api('/test/bridge', { method: 'PUT', body: JSON.stringify({ state }) });
  const renders = async () => (await readdir(join(sidecar.appDir, 'sidecar', 'renders'))).sort();

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillarby-transfer-'));
    await mkdir(join(folder, 'sounds'));
    await mkdir(join(folder, 'projects'));
    await writeFile(join(folder, 'sounds', 'marked three.wav'), markedWavBytes({ channels: 3, frames, sampleRate: rate }));
    await writeFile(join(folder, 'projects', 'song preview.wav'), markedWavBytes({ channels: 2, frames, sampleRate: rate }));
    sidecar = await startSidecar({
      library: [join(folder, 'sounds')],
      args: ['--test-bridge'],
      env: { QUILLARBY_PROJECT_LIBRARY_DIRS: join(folder, 'projects') },
    });
    endpoint.set(sidecar);
    const found = await eventually(async () => (await api('/sound-library/search?q=marked')).records?.[0], 'the marked sound indexed');
    assetId = found.id;
    browser = await launchWithEndpoint(endpoint);
    page = await openProbePage(browser.context, 'transfer', 'transferProbe');
    await page.goto(`${page.url()}?asset=${assetId}&duration=0.5&channels=3`);
    await page.waitForFunction(() => window.transferProbe !== undefined);
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it('renders the asked channels, a mono fold, reversed samples and a range', async () => {
    const cases = [
      { what: 'channels 2 and 0', request: { channels: [2, 0], channelRoles: ['DISCRETE_3', 'DISCRETE_1'] }, channels: 2, frames, expect: (f, c) => markedSample(f, c === 0 ? 0 : 2) },
      { what: 'mono of 0 and 1', request: { channels: [0, 1], mono: true }, channels: 1, frames, expect: (f) => (markedSample(f, 0) + markedSample(f, 1)) / 2 },
      { what: 'reversed', request: { reverse: true }, channels: 3, frames, expect: (f, c) => markedSample(frames - 1 - f, c) },
      {
        what: 'a reversed selection of channel 1',
        selection: { startSeconds: 0.125, endSeconds: 0.25 },
        request: { channels: [1], reverse: true },
        channels: 1,
        frames: 1000,
        expect: (f) => markedSample(1999 - f, 1),
      },
    ];
    for (const c of cases) {
      const clip = c.selection
        ? valueOf(await probe('renderSelection', { assetId, ...c.selection, ...c.request }))
        : valueOf(await probe('renderSound', assetId, c.request));
      assert.equal(dirname(clip.path), join(sidecar.appDir, 'sidecar', 'renders'), c.what);
      const wav = await readPcm16Wav(clip.path);
      assert.deepEqual([wav.channels, wav.frames, wav.sampleRate], [c.channels, c.frames, rate], c.what);
      for (let f = 0; f < c.frames; f += 97) {
        for (let ch = 0; ch < c.channels; ch += 1) assert.ok(Math.abs(wav.sample(f, ch) - c.expect(f, ch)) <= 1, `${c.what}: frame ${f} channel ${ch}`);
      }
      if (c.selection) assert.equal(clip.duration, 0.125);
    }
  });

  it('refuses a range outside the sound or a channel it lacks with 422, writing no file', async () => {
    const before = await renders();
    for (const request of [
      { assetId, startSeconds: 0.25, endSeconds: 0.75 },
      { assetId, startSeconds: -0.1, endSeconds: 0.2 },
      { assetId, startSeconds: 0.1, endSeconds: 0.2, channels: [3] },
    ]) {
      const failure = failureOf(await probe('renderSelection', request));
      assert.equal(failure.status, 422, JSON.stringify(request));
    }
    assert.deepEqual(await renders(), before);
  });

  it('renders a selection of project audio only inside the project folders', async () => {
    const clip = valueOf(await probe('renderSelection', { projectPath: join(folder, 'projects', 'song preview.wav'), startSeconds: 0, endSeconds: 0.25, mono: true }));
    const wav = await readPcm16Wav(clip.path);
    assert.deepEqual([wav.channels, wav.frames], [1, 2000]);
    assert.ok(Math.abs(wav.sample(10, 0) - (markedSample(10, 0) + markedSample(10, 1)) / 2) <= 1);
    const refused = failureOf(await probe('renderSelection', { projectPath: join(folder, 'sounds', 'marked three.wav'), startSeconds: 0, endSeconds: 0.25 }));
    assert.equal(refused.status, 403);
  });

  it('spots through the Bridge when it is ready, and words its refusals', async () => {
    await setBridge('ready');
    const spotted = valueOf(await probe('spotSelection', { assetId, startSeconds: 0.25, endSeconds: 0.5, channels: [2], learning: { query: 'marked', previewedAboveIds: [] } }));
    assert.equal(spotted.clip.duration, 0.25);
    const sounds = valueOf(await probe('spotSounds', { assetIds: [assetId] }));
    assert.equal(sounds.imported, 1);
    const { placed } = await api('/test/bridge');
    assert.equal(placed.length, 2);
    const clip = await readPcm16Wav(placed[0]);
    assert.deepEqual([clip.channels, clip.frames, clip.sample(0, 0)], [1, 2000, markedSample(2000, 2)]);
    assert.equal(basename(placed[1]), 'marked three.wav');

    const worded = [
      ['not-running', 'Quillarby Bridge is not running. Start it in REAPER and try again.', '未找到 REAPER 桥接，请先完成部署并在 REAPER 中启动它。'],
      ['busy', 'REAPER Bridge is busy with pending content. Try again in a moment.', 'REAPER 正在处理其他任务，请稍后重试。'],
      ['timed-out', 'Timed out waiting for REAPER Bridge to answer.', '等待 REAPER 响应超时，请确认 Quillarby Bridge 正在运行后重试。'],
      ['update-required', 'Bridge update required. Update it in the settings, then restart REAPER.', 'REAPER Bridge 需要更新，请在设置中一键更新，然后重启 REAPER。'],
      ['watcher-stopped', 'The Quillarby Bridge watcher is stopped in REAPER.', 'REAPER 桥接未运行，请先在 REAPER 中启动 Quillarby Bridge 后重试。'],
    ];
    const before = await renders();
    for (const [state, en, zh] of worded) {
      await setBridge(state);
      const failure = failureOf(await probe('spotSelection', { assetId, startSeconds: 0, endSeconds: 0.25 }));
      assert.deepEqual([failure.status, failure.code, failure.en, failure.zh], [503, 'bridge_unavailable', en, zh], state);
      assert.equal(failureOf(await probe('spotSounds', { assetIds: [assetId], mono: true })).en, en, state);
    }
    assert.deepEqual(await renders(), before, 'a refused spot leaves no render behind');
    assert.equal((await api('/test/bridge')).placed.length, 2);
  });

  it('keeps a preference event once per client event id and refuses ill-formed ones', async () => {
    const post = (body) => apiResponse('/chat/personalization/events', { method: 'POST', body: JSON.stringify(body) });
    const event = { clientEventId: 'lx3k9a-0a1b2c3d', action: 'selection_drag', assetIds: [assetId], query: 'marked', previewedAboveIds: [] };
    assert.deepEqual(await (await post(event)).json(), { accepted: true, duplicate: false });
    assert.deepEqual(await (await post(event)).json(), { accepted: true, duplicate: true });
    for (const bad of [
      { ...event, clientEventId: 'x y' },
      { ...event, action: 'spot' },
      { ...event, assetIds: [] },
      { ...event, assetIds: [0] },
      { ...event, previewedAboveIds: ['1'] },
    ]) {
      assert.equal((await post(bad)).status, 422, JSON.stringify(bad));
    }
  });

  it('drags a rendered selection out through the host and tells a drop elsewhere from one back on the window', async () => {
    const dragged = [];
    for (const [dropBack, outcome] of [
      [false, 'dropped'],
      [true, 'returned'],
    ]) {
      browser.host.setCommand('plugin:drag|start_drag', async (args) => {
        dragged.push(args);
        if (dropBack) await browser.host.emit(page, 'drag-drop', { paths: args.item.map((path) => path.toUpperCase()), position: { x: 5, y: 5 } });
        await browser.host.emit(page, args.onEvent, { result: 'Dropped', cursorPos: { x: 900, y: 40 } });
        return null;
      });
      const handle = page.getByRole('button', { name: 'Drag the selection out' });
      const box = await handle.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 20, box.y + box.height / 2 + 8, { steps: 4 });
      await page.mouse.up();
      const status = await eventually(async () => {
        const text = await page.locator('.probe-status').textContent();
        return text?.startsWith('Dragged ') && text.endsWith(`: ${outcome}`) && text;
      }, `the drag-out ending ${outcome}`);
      const clip = await readPcm16Wav(join(sidecar.appDir, 'sidecar', 'renders', status.slice('Dragged '.length, -`: ${outcome}`.length)));
      assert.deepEqual([clip.channels, clip.frames], [3, 1000]);
    }
    assert.equal(dragged.length, 2);
    assert.deepEqual([dragged[0].mode, dragged[0].item.length, typeof dragged[0].image], ['copy', 1, 'string']);
  });

  it('resizes the selection with a handle, and stretches after holding it', async () => {
    const wave = await page.locator('.probe-wave').boundingBox();
    const end = await page.locator('.wave-selection-resize-handle.end').boundingBox();
    const endX = end.x + end.width / 2;
    const y = end.y + end.height / 2;
    await page.mouse.move(endX, y);
    await page.mouse.down();
    // Held past the page's own hold timer: a timer the page sets after the press fires after it,
    // however late a loaded machine runs the page's timers.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 700)));
    await page.mouse.move(endX + 60, y, { steps: 3 });
    await page.mouse.up();
    assert.equal(await page.locator('.probe-stretch').textContent(), '×1.50');

    const start = await page.locator('.wave-selection-resize-handle.start').boundingBox();
    await page.mouse.move(start.x + start.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(wave.x + wave.width * 0.1, y, { steps: 3 });
    await page.mouse.up();
    const handle = page.getByRole('slider', { name: 'Selection start' });
    assert.ok(Math.abs(Number(await handle.getAttribute('aria-valuenow')) - 10) < 0.5);
    assert.equal(await page.locator('.probe-stretch').textContent(), '×1.50');
    assert.equal(await page.locator('.selection-transfer-hint').textContent(), '0.23s selection · drag the top handle');
  });

  it('drags a sound row inside the page with a floating preview', async () => {
    const row = await page.locator('.probe-row').boundingBox();
    await page.mouse.move(row.x + 20, row.y + 10);
    await page.mouse.down();
    await page.mouse.move(row.x + 160, row.y + 60, { steps: 6 });
    const preview = page.locator('.ds-asset-pointer-preview');
    assert.deepEqual([await preview.getAttribute('data-kind'), await preview.textContent()], ['sound', 'marked three.wav']);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('asset-pointer-dragging')), true);
    const shots = join(webDir, 'test-results');
    await mkdir(shots, { recursive: true });
    await page.screenshot({ path: join(shots, 'transfer-pointer-drag.png'), clip: { x: 0, y: 0, width: 820, height: 420 } });
    await page.mouse.up();
    const events = await probe('dragEvents');
    assert.deepEqual([events[0], events.at(-2), events.at(-1)], ['quillarby:asset-drag-start', 'quillarby:asset-pointer-drop', 'quillarby:asset-drag-end']);
    assert.equal(await preview.count(), 0);
  });

  it('spots from the spot button of the waveform view and shows the outcome', async () => {
    await setBridge('busy');
    await page.getByRole('button', { name: 'Spot clip' }).click();
    await eventually(async () => (await page.locator('.probe-status').textContent()) === 'REAPER Bridge is busy with pending content. Try again in a moment.', 'the worded refusal');
    await setBridge('ready');
    await page.getByRole('button', { name: 'Spot clip' }).click();
    const seconds = (await page.locator('.selection-transfer-hint').textContent()).split('s ')[0];
    await eventually(async () => (await page.locator('.probe-status').textContent()) === `Spotted the ${seconds}s selection to REAPER.`, 'the spot');
    assert.equal(await page.getByRole('button', { name: 'Spot clip' }).isEnabled(), true);
    const shots = join(webDir, 'test-results');
    await mkdir(shots, { recursive: true });
    await page.locator('.design-shell').screenshot({ path: join(shots, 'transfer-view.png') });
  });
});
