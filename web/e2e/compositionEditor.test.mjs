// The composition timeline editor in Chromium against the stand-in: moving a clip into the lead
// saves a negative start that comes back re-based without a jump; trims stop at the source's
// edges; an edit on a moved head is refused and the composition reloads; candidate switching,
// undo and redo round-trip; play all starts the player on the rendered mix; and a press under
// the drag threshold plays the clip instead of moving it. Saves a screenshot of the editor to
// web/test-results/.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { wavBytes } from './fixtures/wavFiles.mjs';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const rate = 8000;
const files = { slam: ['Door Slam.wav', 1, 220], crash: ['Metal Crash.wav', 2, 330], creak: ['Wood Creak.wav', 1.5, 440] };

describe('composition timeline editor in Chromium', { timeout: 240000 }, () => {
  let folder;
  let appDir;
  let sidecar;
  let browser;
  let page;
  const sounds = {};
  const endpoint = switchableEndpoint();
  const api = async (path, init = {}) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      ...init,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
    });
    return { status: answer.status, body: await answer.json() };
  };
  const probe = (method, ...args) => page.evaluate(([m, a]) => window.compositionProbe[m](...a), [method, args]);
  const shown = () => probe('composition', 'cmp-door');
  const clip = (composition, id) => composition.clips.find((entry) => entry.id === id);
  const box = async (selector) => page.locator(selector).boundingBox();
  const clipBox = (id) => box(`[data-clip-id="${id}"]`);
  const drag = async (selector, dx, steps = 8) => {
    const at = await box(selector);
    const x = at.x + at.width / 2;
    const y = at.y + at.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx, y, { steps });
    await page.mouse.up();
  };
  const afterRevision = (revision) => eventually(async () => ((await shown()).revision > revision ? shown() : null), `a revision after ${revision}`);
  const settled = async () => eventually(async () => ((await page.getAttribute('.ct-editor', 'data-mix-state')) === 'ready' ? true : null), 'the mix ready');

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillarby-composition-'));
    await mkdir(join(folder, 'sounds'));
    for (const [name, seconds, frequency] of Object.values(files)) {
      await writeFile(join(folder, 'sounds', name), wavBytes({ sampleRate: rate, samples: rate * seconds, frequency }));
    }
    // The first start indexes the sounds; the restart seeds a chat whose composition names them.
    appDir = join(folder, 'app');
    await mkdir(appDir);
    const indexing = await startSidecar({ appDir, library: [join(folder, 'sounds')] });
    sidecar = indexing;
    for (const [key, [name]] of Object.entries(files)) {
      const found = await eventually(async () => (await api(`/sound-library/search?q=${encodeURIComponent(name.split(' ')[1].replace('.wav', ''))}`)).body.records?.[0], `${name} indexed`);
      sounds[key] = { assetId: found.id, name: found.name ?? found.filename, path: found.path, duration: files[key][1] };
    }
    await indexing.kill();
    const candidate = (key, rank) => ({ ...sounds[key], rank });
    const seed = {
      chats: [
        {
          title: 'Door',
          messages: [{ role: 'user', message: 'a heavy door' }],
          compositions: [
            {
              id: 'cmp-door',
              layoutMode: 'overlap',
              timelineVisualLeadMs: 2000,
              soundRequest: { requestedLayerCount: 2 },
              clips: [
                { id: 'c1', ...sounds.slam, role: 'impact', startMs: 0, sourceIn: 0, sourceOut: 1, candidates: [candidate('slam', 1), candidate('crash', 2)] },
                { id: 'c2', ...sounds.creak, role: 'creak', startMs: 500, sourceIn: 0.2, sourceOut: 1.2, candidates: [candidate('creak', 1)] },
              ],
            },
          ],
        },
      ],
    };
    await writeFile(join(folder, 'seed.json'), JSON.stringify(seed));
    sidecar = await startSidecar({ appDir, library: [join(folder, 'sounds')], args: [`--test-chat-seed=${join(folder, 'seed.json')}`, '--test-bridge'] });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint, { viewport: { width: 1000, height: 700 } });
    page = await openProbePage(browser.context, 'compositionEditor', 'compositionProbe');
    await page.locator('.ct-editor').waitFor();
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  it('plays all through the player on the rendered mix, and shows the summary and the clip waveforms', async () => {
    assert.equal(await page.textContent('.ct-summary'), '2 sound layers are composed. Use the arrow buttons to replace a layer.');
    await settled();
    await page.getByRole('button', { name: 'Play all' }).click();
    await page.getByRole('button', { name: 'Stop' }).waitFor();
    const status = await eventually(async () => {
      const now = await probe('status');
      return now.owner === 'chat' && now.state === 'playing' ? now : null;
    }, 'the player playing the mix');
    // c2 (1 s from 0.5 s) ends last: the mix is 1.5 s long.
    assert.ok(Math.abs(status.duration - 1.5) < 0.01, `mix of ${status.duration} s`);
    await eventually(async () => ((await page.locator('.ct-clip-waveform[data-waveform="ready"] path').count()) === 2 ? true : null), 'both clip waveforms drawn');
    await page.screenshot({ path: join(webDir, 'test-results', 'composition-editor.png') }).catch(async () => {
      await mkdir(join(webDir, 'test-results'), { recursive: true });
      await page.screenshot({ path: join(webDir, 'test-results', 'composition-editor.png') });
    });
    await page.getByRole('button', { name: 'Stop' }).click();
    await page.getByRole('button', { name: 'Play all' }).waitFor();
  });

  it('plays the clip on a press that travels less than the threshold, without moving it', async () => {
    const before = await shown();
    await settled();
    const at = await box('[data-clip-id="c2"] .ct-clip-move');
    await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
    await page.mouse.down();
    await page.mouse.move(at.x + at.width / 2 + 2, at.y + at.height / 2);
    await page.mouse.up();
    const status = await eventually(async () => {
      const now = await probe('status');
      return now.owner === 'chat' && now.state === 'playing' ? now : null;
    }, 'the clip playing');
    assert.ok(Math.abs(status.rangeStart - 0.5) < 0.01 && Math.abs(status.rangeEnd - 1.5) < 0.01, JSON.stringify(status));
    assert.equal((await shown()).revision, before.revision, 'nothing was saved');
  });

  it('saves a clip dragged into the lead as a negative start that comes back re-based without a jump', async () => {
    await settled();
    const before = await shown();
    const c1Before = await clipBox('c1');
    const c2Before = await clipBox('c2');
    // Far enough left to pass 0 but not the 2 s lead: a quarter of the lane is 1.4 s.
    const lane = await box('.ct-lane[data-lane="0"]');
    await drag('[data-clip-id="c1"] .ct-clip-move', -lane.width / 8);
    const draftBox = await clipBox('c1');
    const saved = await afterRevision(before.revision);
    const shift = 2000 - saved.timelineVisualLeadMs;
    assert.ok(shift > 0, `the lead dropped (now ${saved.timelineVisualLeadMs} ms)`);
    assert.equal(clip(saved, 'c1').startMs, 0);
    assert.equal(clip(saved, 'c2').startMs, 500 + shift);
    await eventually(async () => ((await page.locator('[data-clip-id="c1"].is-editing').count()) === 0 ? true : null), 'the pending save ended');
    const c1After = await clipBox('c1');
    const c2After = await clipBox('c2');
    assert.ok(Math.abs(c1After.x - draftBox.x) < 1, `c1 stays where it was dropped (${draftBox.x} → ${c1After.x})`);
    assert.ok(Math.abs(c2After.x - c2Before.x) < 1, `c2 did not move (${c2Before.x} → ${c2After.x})`);
    assert.ok(c1After.x < c1Before.x);
  });

  it('stops trims at the edges of the source', async () => {
    await settled();
    const before = await shown();
    await drag('[data-clip-id="c2"] .ct-clip-handle.is-start', -400);
    const trimmedStart = await afterRevision(before.revision);
    assert.equal(clip(trimmedStart, 'c2').sourceIn, 0, 'the start stops at the source start');
    assert.equal(clip(trimmedStart, 'c2').startMs, clip(before, 'c2').startMs - 200);
    await settled();
    await drag('[data-clip-id="c2"] .ct-clip-handle.is-end', 600);
    const trimmedEnd = await afterRevision(trimmedStart.revision);
    assert.equal(clip(trimmedEnd, 'c2').sourceOut, 1.5, 'the end stops at the source end');
    assert.equal(clip(trimmedEnd, 'c2').sourceIn, 0);
  });

  it('refuses an edit on a moved head with 409 and reloads the composition', async () => {
    await settled();
    const before = await shown();
    // Another window moves c2 first.
    const elsewhere = await api('/chat/compositions/cmp-door/clips/c2/timing', {
      method: 'PATCH',
      body: JSON.stringify({ startMs: 900, sourceIn: 0, sourceOut: 1, expectedHeadRevisionId: before.headRevisionId }),
    });
    assert.equal(elsewhere.status, 200);
    const lane = await box('.ct-lane[data-lane="0"]');
    await drag('[data-clip-id="c1"] .ct-clip-move', lane.width / 10);
    const reloaded = await eventually(async () => {
      const now = await shown();
      return now.headRevisionId === elsewhere.body.composition.headRevisionId ? now : null;
    }, 'the reloaded composition');
    assert.equal(clip(reloaded, 'c2').startMs, 900);
    assert.equal(clip(reloaded, 'c1').startMs, clip(before, 'c1').startMs, 'the refused move was not kept');
    await eventually(async () => ((await probe('toasts')).some((text) => text.includes('changed elsewhere')) ? true : null), 'the conflict toast');
  });

  it('switches candidates and round-trips undo and redo', async () => {
    await settled();
    await page.locator('[data-clip-id="c1"] .ct-clip-move').focus();
    const before = await shown();
    await page.getByRole('button', { name: 'Next candidate sound' }).click();
    const replaced = await afterRevision(before.revision);
    assert.equal(clip(replaced, 'c1').assetId, sounds.crash.assetId);
    assert.equal(clip(replaced, 'c1').sourceOut, 2);
    await page.getByRole('button', { name: 'Next candidate sound' }).waitFor();
    await eventually(async () => ((await page.textContent('.ct-card-name')) === clip(replaced, 'c1').name ? true : null), 'the card naming the candidate');

    await page.locator('.ct-timeline').focus();
    await probe('run', 'chat.composition.undo');
    const undone = await eventually(async () => ((await shown()).headRevisionId === before.headRevisionId ? shown() : null), 'undo');
    assert.equal(clip(undone, 'c1').assetId, sounds.slam.assetId);
    await probe('run', 'chat.composition.redo');
    const redone = await eventually(async () => ((await shown()).headRevisionId === replaced.headRevisionId ? shown() : null), 'redo');
    assert.equal(clip(redone, 'c1').assetId, sounds.crash.assetId);
  });
});
