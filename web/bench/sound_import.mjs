// Benchmark: importing a folder of short generated sounds (hard links of one small WAV, 10,000 by
// default) dropped on the main page into the stand-in sidecar. Prints files per second, the time
// from the drop until a search finds every file, and the page's frame times while the import
// runs (median, 95th percentile, longest).
// By default the benchmark watches only the import job itself while the import runs (a cheap
// read of the job's state every 100 ms) and searches once, after the job has finished: the import
// rate is that of an import alone with the page. With `--poll-search` it also searches and counts
// the database every 100 ms during the import, as a busy client would.
// Needs `npm run build` and the stand-in built.
// Usage: node bench/sound_import.mjs [count] [--poll-search]
import { link, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { wavBytes, writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';

const args = process.argv.slice(2);
const pollSearch = args.includes('--poll-search');
const count = Number(args.find((arg) => !arg.startsWith('--')) ?? 10000);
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

  const searchTotal = async () => {
    const found = await api(`/sound-library/search?q=${encodeURIComponent('Bench Import')}&pageSize=1`);
    return typeof found.total === 'number' ? found.total : -1;
  };
  const seed = (await api('/sound-library/databases')).databases[0];
  const assetCount = async () => {
    const { databases } = await api('/sound-library/databases');
    return databases.find((entry) => entry.id === seed.id)?.asset_count ?? 0;
  };

  // The page starts the scan; its answer names the job.
  const startAnswer = page.waitForResponse((response) => response.url().includes('/sound-library/scan/start') && response.request().method() === 'POST', { timeout: 60000 });
  const started = performance.now();
  await browser.host.emit(page, 'drag-drop', { paths: [folder], position: { x: 600, y: 400 } });
  const jobId = (await (await startAnswer).json()).jobId;
  if (jobId === undefined) throw new Error('the scan start named no job');

  let searchableMs = null;
  let importedMs = null;
  let closedMs = null;
  while (importedMs === null || closedMs === null) {
    if (performance.now() - started > 1800000) throw new Error('the import took longer than 30 minutes');
    if (importedMs === null) {
      const job = await api(`/sound-library/scan/jobs/${jobId}`);
      if (job.status === 'failed' || job.status === 'cancelled') throw new Error(`the import ended ${job.status}: ${JSON.stringify(job).slice(0, 500)}`);
      if (job.status === 'completed') {
        importedMs = performance.now() - started;
        if (!pollSearch) {
          const total = await searchTotal();
          if (total < count) throw new Error(`a search after the import found ${total} of ${count} files`);
          searchableMs = performance.now() - started;
        }
      }
    }
    if (pollSearch) {
      if (searchableMs === null && (await searchTotal()) >= count) searchableMs = performance.now() - started;
      await assetCount();
    }
    if (closedMs === null && importedMs !== null && (await page.locator('section.sound-import-window').count()) === 0) closedMs = performance.now() - started;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const frames = (await page.evaluate(() => window.__benchFrames())).slice(1).sort((a, b) => a - b);
  const stored = await assetCount();
  if (stored < count + 1) throw new Error(`the import finished with ${stored} sounds in the database, expected ${count + 1}`);
  if (searchableMs === null) throw new Error('a search polled during the import never found every file');
  const at = (fraction) => frames[Math.min(frames.length - 1, Math.floor(frames.length * fraction))] ?? Number.NaN;
  console.log(`mode: ${pollSearch ? 'search and count polled every 100 ms during the import (--poll-search)' : 'import job watched; searched once at the end'}`);
  console.log(`imported ${count} files in ${(importedMs / 1000).toFixed(1)} s after the drop: ${((count * 1000) / importedMs).toFixed(0)} files/s`);
  console.log(`all ${count} found by a search ${(searchableMs / 1000).toFixed(1)} s after the drop; the import window closed after ${(closedMs / 1000).toFixed(1)} s`);
  console.log(`page frames meanwhile: ${frames.length}, median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, longest ${at(1).toFixed(1)} ms`);
} finally {
  await browser?.close();
  await sidecar?.stop();
  await library.remove();
}
