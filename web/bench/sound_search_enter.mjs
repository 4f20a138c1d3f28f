// Benchmark: time from Enter in the sound search box to the first result rows painted, against the
// stand-in sidecar with 100,000 indexed sounds (hard links of one small WAV under 100,000 names, so
// the folder costs almost no disk). Prints the indexing time, then per query the time to the first
// rows painted and the stand-in's own answer time for the first page (median of three runs).
// Needs `npm run build` and the stand-in built. Usage: node bench/sound_search_enter.mjs [count]
import { link, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { wavBytes, writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';

const count = Number(process.argv[2] ?? 100000);
const words = ['Door', 'Rain', 'Wind', 'Metal', 'Glass', 'Water', 'Crowd', 'Engine', 'Bird', 'Fire'];
const kinds = ['Slam', 'Creak', 'Hit', 'Drip', 'Gust', 'Rumble', 'Chirp', 'Crackle', 'Scrape', 'Roll'];

const folder = await writeSoundFolder([]);
let sidecar;
let browser;
try {
  // A file takes at most 65,000 links: a fresh source every 50,000 names.
  let source = '';
  for (let i = 0; i < count; i += 1) {
    if (i % 50000 === 0) {
      source = join(folder.dir, `source-${i}.bin`);
      await writeFile(source, wavBytes({ samples: 480 }));
    }
    const name = `${words[i % words.length]} ${kinds[Math.floor(i / words.length) % kinds.length]} ${String(i).padStart(6, '0')}.wav`;
    await link(source, join(folder.dir, name));
  }
  const indexStart = Date.now();
  sidecar = await startSidecar({ library: [folder.dir], readyTimeoutMs: 60000, indexTimeoutMs: 1800000 });
  console.log(`indexed ${count} sounds in ${((Date.now() - indexStart) / 1000).toFixed(1)} s`);

  browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 900 } });
  const page = await openWorkbench(browser.context, '/index.html?module=sound_library');
  await page.waitForSelector('input[data-workbench-search="true"]');
  if ((await page.getAttribute('.sound-smart-button', 'aria-pressed')) === 'true') await page.click('.sound-smart-button');

  const queries = ['door', 'metal hit', 'water drip', 'engine rumble', 'fire crackle'];
  for (const query of queries) {
    const runs = [];
    for (let run = 0; run < 3; run += 1) {
      // A new tab each run, so no cached answer is shown.
      await page.click('.source-tab-new');
      await page.fill('input[data-workbench-search="true"]', query);
      // The new tab browses every sound first; wait for that list before searching.
      await page.waitForSelector('tr.sound-asset-drag-source');
      const timing = await page.evaluate(
        (word) =>
          new Promise((resolve) => {
            const input = document.querySelector('input[data-workbench-search="true"]');
            const start = performance.now();
            const check = () => {
              const names = [...document.querySelectorAll('tr.sound-asset-drag-source td[data-column="name"]')].map((cell) => cell.textContent.toLowerCase());
              if (names.length > 0 && names.every((name) => name.includes(word))) {
                // The frame after the rows are in the document is the one that paints them.
                requestAnimationFrame(() => {
                  resolve({ painted: performance.now() - start });
                });
                return;
              }
              requestAnimationFrame(check);
            };
            input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
            requestAnimationFrame(check);
          }),
        query.split(' ')[0],
      );
      // The stand-in's own answer time for the first page of this search, asked directly.
      const url = `http://127.0.0.1:${sidecar.port}/sound-library/search?q=${encodeURIComponent(query)}&pageSize=100`;
      const asked = performance.now();
      await (await fetch(url, { headers: { Authorization: `Bearer ${sidecar.token}` } })).json();
      runs.push({ ...timing, answered: performance.now() - asked });
    }
    const median = (key) => runs.map((run) => run[key] ?? Number.NaN).sort((a, b) => a - b)[1];
    console.log(
      `"${query}": first rows painted ${median('painted').toFixed(0)} ms after Enter (of which 200 ms settle the query); the stand-in answers the first page in ${median('answered').toFixed(0)} ms`,
    );
  }
} finally {
  await browser?.close();
  await sidecar?.stop();
  await folder.remove();
}
