// Benchmark: the composition timeline editor with a 200-clip composition in headless Chromium
// against the stand-in. Prints the time from navigation to the editor's first render, and the
// p50 and p95 frame times during a scripted drag of a clip and while zooming in and out.
// Needs the built stand-in (build/linux/sidecar/quillarby-sidecar). Usage:
// node bench/composition_editor.mjs [clips]
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { wavBytes } from '../e2e/fixtures/wavFiles.mjs';
import { eventually, launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';

const clipCount = Number(process.argv[2] ?? 200);
const folder = await mkdtemp(join(tmpdir(), 'quillarby-composition-bench-'));
let sidecar;
let browser;
const percentile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
try {
  const library = join(folder, 'sounds');
  const appDir = join(folder, 'app');
  await mkdir(library);
  await mkdir(appDir);
  const names = ['Door Slam', 'Glass Break', 'Wood Creak', 'Metal Hit'];
  for (const [i, name] of names.entries()) await writeFile(join(library, `${name}.wav`), wavBytes({ sampleRate: 8000, samples: 8000 * (1 + i), frequency: 200 + 100 * i }));
  sidecar = await startSidecar({ appDir, library: [library] });
  const api = async (path) => (await fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } })).json();
  const sounds = [];
  for (const name of names) {
    const found = await eventually(async () => (await api(`/sound-library/search?q=${encodeURIComponent(name.split(' ')[1])}`)).records?.[0], name);
    sounds.push({ assetId: found.id, name: found.name ?? name, path: found.path, duration: 1 + sounds.length });
  }
  await sidecar.kill();
  const clips = Array.from({ length: clipCount }, (_, i) => {
    const sound = sounds[i % sounds.length];
    return { id: `c${i}`, ...sound, role: `layer ${i % 8}`, startMs: (i % 50) * 400, sourceIn: 0, sourceOut: Math.min(sound.duration, 0.8), candidates: sounds.map((entry, rank) => ({ ...entry, rank: rank + 1 })) };
  });
  const seed = { chats: [{ title: 'Bench', messages: [{ role: 'user', message: 'many layers' }], compositions: [{ id: 'cmp-bench', layoutMode: 'overlap', clips }] }] };
  await writeFile(join(folder, 'seed.json'), JSON.stringify(seed));
  sidecar = await startSidecar({ appDir, library: [library], args: [`--test-chat-seed=${join(folder, 'seed.json')}`] });
  browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1280, height: 900 } });
  const page = await openProbePage(browser.context, 'compositionEditor', 'compositionProbe');
  await page.locator('.ct-editor').waitFor();
  const firstRender = await page.evaluate(() => window.compositionFirstRenderMs);
  console.log(`composition editor, ${clipCount} clips: first render ${firstRender.toFixed(1)} ms after navigation`);

  const record = () =>
    page.evaluate(() => {
      window.benchFrames = [];
      let last = performance.now();
      window.benchRecording = true;
      const step = (now) => {
        window.benchFrames.push(now - last);
        last = now;
        if (window.benchRecording) requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
  const stop = () =>
    page.evaluate(() => {
      window.benchRecording = false;
      return window.benchFrames.slice(2);
    });
  const report = (label, frames) =>
    console.log(`${label} (${frames.length} frames): frame time p50 ${percentile(frames, 0.5).toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms`);

  // A drag of the first clip, 400 px right and back, one pointer move per frame.
  const clipArea = page.locator('[data-clip-id="c0"] .ct-clip-move');
  await clipArea.scrollIntoViewIfNeeded();
  const at = await clipArea.boundingBox();
  await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
  await record();
  await page.mouse.down();
  for (let i = 0; i < 120; i += 1) {
    const dx = i < 60 ? i * 6.7 : (120 - i) * 6.7;
    await page.mouse.move(at.x + at.width / 2 + dx, at.y + at.height / 2);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.mouse.up();
  report('scripted drag', await stop());

  // Zooming: twelve steps in and twelve out, a frame apart.
  await page.locator('.ct-timeline').focus();
  await record();
  for (const command of [...Array(12).fill('chat.composition.waveform.stretchIncrease'), ...Array(12).fill('chat.composition.waveform.stretchDecrease')]) {
    await page.evaluate((id) => window.compositionProbe.run(id), command);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
  report('zooming in and out', await stop());
} finally {
  await browser?.close();
  await sidecar?.stop();
  await rm(folder, { recursive: true, force: true });
}
