// The sound library's data layer and the preview client in Chromium against the stand-in sidecar
// over the demo library (previews on its silent clock): search, a waveform fetched across origins
// and drawn, a preview played, polled and stopped, and a path outside the library refused. A
// screenshot of the drawn waveform goes to web/test-results/.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

/** The files the demo tool writes. */
const demoSoundFiles = ['Sine Sweep 100-4000Hz.wav', 'Noise Burst.wav', 'Clicks 4 per second.wav', 'Chord C Major.wav', 'Stereo Pad.wav'];

const valueOf = (outcome) => {
  assert.equal(outcome.ok, true, JSON.stringify(outcome));
  return outcome.value;
};

describe('sound library in Chromium', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;
  let library;
  const endpoint = switchableEndpoint();
  const probe = (method, ...args) => page.evaluate(([m, a]) => window.soundProbe[m](...a), [method, args]);
  const soundNamed = async (file) => {
    const found = valueOf(await probe('search', { pageSize: 100 })).records.find((record) => basename(record.path) === file);
    assert.ok(found, `${file} is indexed`);
    return found;
  };

  before(async () => {
    sidecar = await startSidecar();
    [library] = sidecar.library;
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    page = await openProbePage(browser.context, 'soundLibrary', 'soundProbe');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('indexes the demo library into one database and finds its sounds', async () => {
    const all = await eventually(async () => {
      const answer = valueOf(await probe('search', { pageSize: 100 }));
      return answer.records.length === demoSoundFiles.length && answer;
    }, 'the five demo sounds');
    assert.deepEqual(all.records.map((record) => basename(record.path)).sort(), [...demoSoundFiles].sort());
    assert.ok(all.records.every((record) => record.path.startsWith(library)));

    const { databases } = valueOf(await probe('databases'));
    assert.equal(databases.length, 1);
    assert.equal(databases[0].asset_count, demoSoundFiles.length);

    const chord = valueOf(await probe('search', { q: 'chord', databaseIds: [databases[0].id] }));
    assert.equal(basename(chord.records[0]?.path ?? ''), 'Chord C Major.wav');
    const elsewhere = valueOf(await probe('search', { q: 'chord', databaseIds: [databases[0].id + 100] }));
    assert.equal(elsewhere.records.length, 0);
  });

  it('reads a waveform across origins with its headers, decodes it and draws it', async () => {
    const pad = await soundNamed('Stereo Pad.wav');
    const headers = valueOf(await probe('waveformHeaders', pad.id, 1200));
    assert.equal(headers['X-Waveform-Format'], 'float32-le-peaks-v2');
    assert.equal(headers['X-Waveform-Channels'], '2');
    assert.ok(Number(headers['X-Waveform-Points']) > 0, JSON.stringify(headers));
    assert.ok(Math.abs(Number(headers['X-Waveform-Duration']) - 3) < 0.01, JSON.stringify(headers));

    const drawn = valueOf(await probe('drawWaveform', pad.id, 1200));
    const points = Number(headers['X-Waveform-Points']);
    assert.deepEqual(
      { assetId: drawn.assetId, channelCount: drawn.channelCount, pointCount: drawn.pointCount, channelLengths: drawn.channelLengths },
      { assetId: pad.id, channelCount: 2, pointCount: points, channelLengths: [points, points] },
    );
    assert.ok(Math.abs(drawn.duration - 3) < 0.01);
    assert.ok(drawn.loudest > 0.1 && drawn.loudest <= 1, `loudest peak ${drawn.loudest}`);
    assert.equal(drawn.pathStart, 'M0.00 ');
    assert.ok(drawn.box.width > 990 && drawn.box.height > 10, JSON.stringify(drawn.box));
    assert.notEqual(drawn.requestId, '');

    const screenshots = join(webDir, 'test-results');
    await mkdir(screenshots, { recursive: true });
    await page.locator('#waveform').screenshot({ path: join(screenshots, 'sound-waveform.png') });
  });

  it('plays, reports and stops a preview, echoing each command id', async () => {
    const pad = await soundNamed('Stereo Pad.wav');
    const played = valueOf(await probe('play', { owner: 'sounds', path: pad.path, startSeconds: 0.5, endSeconds: null, loop: true, volumeGain: 0.5 }));
    assert.equal(played.status.commandId, played.commandId);
    assert.equal(played.status.owner, 'sounds');
    assert.ok(['preparing', 'starting', 'playing'].includes(played.status.state), played.status.state);

    const playing = await eventually(async () => {
      const status = valueOf(await probe('status'));
      return status.state === 'playing' && status.position > 0.5 && status;
    }, 'the preview playing on');
    assert.equal(playing.commandId, played.commandId);
    assert.equal(playing.playing, true);
    assert.ok(Math.abs(playing.duration - 3) < 0.01);

    const stopped = valueOf(await probe('stop'));
    assert.ok(stopped.commandId > played.commandId);
    assert.deepEqual([stopped.status.commandId, stopped.status.state, stopped.status.playing], [stopped.commandId, 'stopped', false]);
    const after = valueOf(await probe('status'));
    assert.deepEqual([after.state, after.commandId], ['stopped', stopped.commandId]);
  });

  it('stops by itself at the end of a range without loop', async () => {
    const clicks = await soundNamed('Clicks 4 per second.wav');
    const played = valueOf(await probe('play', { owner: 'sounds', path: clicks.path, startSeconds: 0, rangeStartSeconds: 0, endSeconds: 0.3, loop: false }));
    const ended = await eventually(async () => {
      const status = valueOf(await probe('status'));
      return status.state === 'stopped' && status;
    }, 'the range end');
    assert.equal(ended.commandId, played.commandId);
  });

  it('refuses to play a file outside the library folders', async () => {
    const refused = await probe('play', { owner: 'sounds', path: '/etc/hostname', startSeconds: 0, endSeconds: null });
    assert.equal(refused.ok, false);
    assert.deepEqual([refused.failure.name, refused.failure.status], ['ApiError', 403]);
    const escaping = await probe('play', { owner: 'sounds', path: join(library, '..', basename(library), '..', 'x.wav'), startSeconds: 0, endSeconds: null });
    assert.deepEqual([escaping.ok, escaping.failure?.status], [false, 403]);
  });
});
