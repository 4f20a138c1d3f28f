// Benchmark: importing a folder of short generated sounds (hard links of one small WAV, 10,000 by
// default) dropped on the main page into the stand-in sidecar. Prints files per second, the time
// from the drop until every file is found by a search, and the page's frame times while the
// import runs (median, 95th percentile, longest). The figures are taken by polling every 100 ms. Needs `npm run build` and the stand-in built.
// Usage: node bench/sound_import.mjs [count]
import { link, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { wavBytes, writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';

const count = Number(process.argv[2] ?? 10000);
const library = await writeSoundFolder(['Seed Sound']);
let sidecar;
let browser;
try {
  sidecar = await startSidecar({ library: [library.dir], readyTimeoutMs: 60000 });
  const api = async (path) => (await fetch(`http://127.0.0.1:${sidecar.port}${path}`, { headers: { Authorization: `Bearer ${sidecar.token}` } })).json();
  browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
  const page = await openWorkbench(browser.context, '/index.html?module=sound_library');
  await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 20000 });

  // Written after the start-up indexing; a file takes at most 65,000 links.
  const folder = join(library.dir, 'Import');
  await mkdir(folder);
  let source = '';
  for (let i = 0; i < count; i += 1) {
    if (i % 50000 === 0) {
      source = join(library.dir, `.source-${i}.bin`);
      await writeFile(source, wavBytes({ samples: 480 }));
    }
    const name = `Bench Import ${String(i).padStart(6, '0')}`;
    await link(source, join(folder, `${name}.wav`));
  }

  // Frame times from now until told to stop.
  await page.evaluate(() => {
    const frames = [];
    let previous = performance.now();
    let running = true;
    const tick = (now) => {
      frames.push(now - previous);
      previous = now;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    window.__benchFrames = () => {
      running = false;
      return frames;
    };
  });

  const started = performance.now();
  await browser.host.emit(page, 'drag-drop', { paths: [folder], position: { x: 600, y: 400 } });
  let searchableMs = null;
  let importedMs = null;
  let closedMs = null;
  const seed = (await api('/sound-library/databases')).databases[0];
  while (searchableMs === null || importedMs === null || closedMs === null) {
    if (performance.now() - started > 1800000) throw new Error('the import took longer than 30 minutes');
    if (searchableMs === null) {
      const found = await api(`/sound-library/search?q=${encodeURIComponent('Bench Import')}&pageSize=1`);
      if (typeof found.total === 'number' && found.total >= count) searchableMs = performance.now() - started;
    }
    if (importedMs === null) {
      const { databases } = await api('/sound-library/databases');
      const database = databases.find((entry) => entry.id === seed.id);
      if (database && database.asset_count >= count + 1) importedMs = performance.now() - started;
    }
    if (closedMs === null && importedMs !== null && (await page.locator('section.sound-import-window').count()) === 0) closedMs = performance.now() - started;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const frames = (await page.evaluate(() => window.__benchFrames())).slice(1).sort((a, b) => a - b);
  const at = (fraction) => frames[Math.min(frames.length - 1, Math.floor(frames.length * fraction))] ?? Number.NaN;
  console.log(`imported ${count} files in ${(importedMs / 1000).toFixed(1)} s after the drop: ${((count * 1000) / importedMs).toFixed(0)} files/s`);
  console.log(`all ${count} found by a search ${(searchableMs / 1000).toFixed(1)} s after the drop; the import window closed after ${(closedMs / 1000).toFixed(1)} s`);
  console.log(`page frames meanwhile: ${frames.length}, median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, longest ${at(1).toFixed(1)} ms`);
} finally {
  await browser?.close();
  await sidecar?.stop();
  await library.remove();
}
