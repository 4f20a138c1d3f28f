// The settings client in Chromium against the stand-in sidecar: a save from the page is stored,
// survives a sidecar restart, and a refused body arrives as the sidecar's validation error.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from './harness/index.mjs';

const body = {
  api: { apiBase: 'https://llm.example/v1', model: 'm-1', streamResponse: false, showTokenUsage: true, apiKey: 'sk-page-0123456789' },
  bridge: { bridgeDir: '' },
  plugins: { instrumentTarget: 'selected-track', hideOfflineHardware: true },
  audio: { sampleRate: 44100, inputDevice: '', outputDevice: 'Speakers' },
  pet: { memory: { nickname: 'Boss', vxCallName: 'Pippet', relationship: '', preferences: '' } },
  shortcuts: { version: 1, overrides: { 'sounds.preview.playPause': ['KeyP'] } },
};

describe('settings client in Chromium', { timeout: 120000 }, () => {
  let browser;
  let page;
  let sidecar;
  let appDir;
  const endpoint = switchableEndpoint();

  /** Runs a settings call in the page; failures come back as their plain fields. */
  const inPage = (method, argument) =>
    page.evaluate(
      async ([name, arg]) => {
        try {
          return { ok: true, value: await window.settingsProbe[name](arg) };
        } catch (failure) {
          return { ok: false, name: failure.name, status: failure.status, code: failure.code, detail: failure.detail, message: failure.message };
        }
      },
      [method, argument],
    );

  before(async () => {
    appDir = await mkdtemp(join(tmpdir(), 'quillarby-settings-'));
    sidecar = await startSidecar({ appDir });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    page = await openProbePage(browser.context, 'settings', 'settingsProbe');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (appDir) await rm(appDir, { recursive: true, force: true });
  });

  it('saves from the page and reads the same preferences after a sidecar restart', async () => {
    const saved = await inPage('savePreferences', body);
    assert.equal(saved.ok, true, JSON.stringify(saved));
    assert.equal(saved.value.api.apiKeyConfigured, true);
    assert.ok(!JSON.stringify(saved.value).includes('sk-page'), 'the key never comes back to the page');
    assert.deepEqual(saved.value.shortcuts, body.shortcuts);
    assert.equal(saved.value.audio.sampleRate, 44100);

    await sidecar.stop();
    sidecar = await startSidecar({ appDir });
    endpoint.set(sidecar);
    // The page still holds the old endpoint: the first request fails and forces a new discovery.
    let reread = await inPage('fetchPreferences');
    if (!reread.ok && reread.name === 'TransportError') reread = await inPage('fetchPreferences');
    assert.equal(reread.ok, true, JSON.stringify(reread));
    assert.deepEqual(reread.value, saved.value);
  });

  it('reports a refused body as the validation error the sidecar sent', async () => {
    const refused = await inPage('savePreferences', { ...body, audio: { ...body.audio, sampleRate: 'fast' } });
    assert.equal(refused.ok, false);
    assert.equal(refused.name, 'ApiError');
    assert.equal(refused.status, 422);
    assert.equal(refused.code, 'validation_error');
    assert.deepEqual(refused.detail[0].loc, ['body', 'audio', 'sampleRate']);
  });
});
