// Benchmark: the artwork cache while scrolling the result table through 10,000 sounds of the
// stand-in sidecar (every other one with a picture of its own), down and back up, then down
// again after a reload. Prints per pass the thumbnails shown, where they came from (memory, the
// page's indexed database, the sidecar), the sidecar requests per 100 thumbnails shown and the
// time from a scroll step until the thumbnails in view are painted (p50, p95, longest).
// Needs the stand-in built. Usage: node bench/sound_artwork.mjs [count]
import { link, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { pngBytes } from '../e2e/fixtures/pngFiles.mjs';
import { wavBytes, writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';

const count = Number(process.argv[2] ?? 10000);
const folder = await writeSoundFolder([]);
let sidecar;
let browser;
try {
  const source = join(folder.dir, 'source.bin');
  await writeFile(source, wavBytes({ samples: 480 }));
  for (let i = 0; i < count; i += 1) {
    const name = `Bench Sound ${String(i).padStart(6, '0')}`;
    await link(source, join(folder.dir, `${name}.wav`));
    // A picture of its own (a colour per index) for every other sound.
    if (i % 2 === 0) await writeFile(join(folder.dir, `${name}.png`), pngBytes([i & 255, (i >> 8) & 255, 128], 8));
  }
  const indexStart = Date.now();
  sidecar = await startSidecar({ library: [folder.dir], readyTimeoutMs: 60000, indexTimeoutMs: 600000 });
  console.log(`indexed ${count} sounds in ${((Date.now() - indexStart) / 1000).toFixed(1)} s`);

  browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
  let requests = 0;
  browser.context.on('request', (request) => {
    if (/\/sound-library\/(assets\/\d+\/image\?|images\/batch)/.test(request.url())) requests += 1;
  });
  let page = await openProbePage(browser.context, 'artworkTable', 'artworkProbe');

  const pass = async (label, direction) => {
    await page.waitForFunction((n) => document.querySelectorAll('tr.sound-asset-drag-source').length > 0 && document.querySelector('.sound-table').scrollHeight > n, 1000, { timeout: 120000 });
    const before = await page.evaluate(() => window.artworkProbe.stats());
    const requestsBefore = requests;
    const result = await page.evaluate(async (dir) => {
      const table = document.querySelector('.sound-table');
      const shown = new Set();
      const waits = [];
      const settled = () => {
        const view = table.getBoundingClientRect();
        let done = true;
        for (const row of table.querySelectorAll('tr.sound-asset-drag-source')) {
          const box = row.getBoundingClientRect();
          if (box.bottom <= view.top + 40 || box.top >= view.bottom) continue;
          const thumb = row.querySelector('.sound-image-thumb');
          const state = thumb?.getAttribute('data-image-state');
          const image = thumb?.querySelector('img');
          // Sounds with an even number have a picture; the others settle without one.
          const number = Number(/(\d+)\.wav$/.exec(row.querySelector('td[data-column="name"]')?.textContent ?? '')?.[1]);
          if (state === 'ready' && image?.complete && image.naturalWidth > 0) shown.add(number);
          else if (number % 2 === 0 ? state !== 'missing' && state !== 'error' : state !== 'idle') done = false;
        }
        return done;
      };
      const step = async () => {
        const start = performance.now();
        for (;;) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          if (settled()) break;
          if (performance.now() - start > 10000) break;
        }
        waits.push(performance.now() - start);
      };
      if (dir === 'down') {
        table.scrollTop = 0;
        for (;;) {
          await step();
          if (table.scrollTop + table.clientHeight >= table.scrollHeight - 1) break;
          table.scrollTop += table.clientHeight - 60;
        }
      } else {
        for (;;) {
          await step();
          if (table.scrollTop <= 0) break;
          table.scrollTop -= table.clientHeight - 60;
        }
      }
      waits.sort((a, b) => a - b);
      const at = (q) => waits[Math.min(waits.length - 1, Math.floor(q * waits.length))];
      return { shown: shown.size, steps: waits.length, p50: at(0.5), p95: at(0.95), longest: waits[waits.length - 1] };
    }, direction);
    const after = await page.evaluate(() => window.artworkProbe.stats());
    const memory = after.memoryHits - before.memoryHits;
    const database = after.databaseHits - before.databaseHits;
    const fromSidecar = after.sidecarImages - before.sidecarImages;
    const total = Math.max(1, memory + database + fromSidecar);
    const pct = (n) => `${((100 * n) / total).toFixed(1)} %`;
    const sent = requests - requestsBefore;
    console.log(
      `${label}: ${result.shown} thumbnails shown over ${result.steps} scroll steps; ` +
        `hits memory ${pct(memory)}, indexed database ${pct(database)}, sidecar ${pct(fromSidecar)}; ` +
        `${sent} sidecar requests (${((100 * sent) / Math.max(1, result.shown)).toFixed(2)} per 100 thumbnails shown); ` +
        `visible thumbnails painted after p50 ${result.p50.toFixed(1)} ms, p95 ${result.p95.toFixed(1)} ms, longest ${result.longest.toFixed(1)} ms`,
    );
  };

  await pass('first visit, scrolling down', 'down');
  await pass('first visit, scrolling back up', 'up');
  await page.close();
  page = await openProbePage(browser.context, 'artworkTable', 'artworkProbe');
  await pass('after a reload, scrolling down', 'down');
} finally {
  await browser?.close();
  await sidecar?.stop();
  await folder.remove();
}
