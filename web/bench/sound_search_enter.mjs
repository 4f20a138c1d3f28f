// Benchmark: time from Enter in the sound search box to the first result rows painted, against the
// stand-in sidecar with 100,000 indexed sounds (hard links of one small WAV under 100,000 names, so
// the folder costs almost no disk). Prints the indexing time, then per query, over SAMPLES samples
// (default 20), the median (p50) and 95th percentile (p95) of:
//  - the time from Enter to the first result rows painted (what the user waits);
//  - the time from Enter to the search request leaving the page: the module sends the query only
//    once it has settled, 200 ms after the submit;
//  - the time from that request leaving to the rows painted (the time after the settle);
//  - the stand-in's own answer time for the first page of that search, asked directly.
// Each sample reloads the page, so its query cache is empty and every Enter asks the stand-in; a
// sample in which no search request left the page is an error, not a figure.
// Needs `npm run build` and the stand-in built.
// Usage: node bench/sound_search_enter.mjs [COUNT] [SAMPLES]   (defaults 100000 and 20)
import { link, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { wavBytes, writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';
import { percentile } from './percentile.mjs';

const count = Number(process.argv[2] ?? 100000);
const samples = Number(process.argv[3] ?? 20);
if (!(Number.isInteger(count) && count > 0 && Number.isInteger(samples) && samples > 0)) {
  console.error('usage: node bench/sound_search_enter.mjs [COUNT] [SAMPLES]   (positive whole numbers)');
  process.exit(64);
}
const words = ['Door', 'Rain', 'Wind', 'Metal', 'Glass', 'Water', 'Crowd', 'Engine', 'Bird', 'Fire'];
const kinds = ['Slam', 'Creak', 'Hit', 'Drip', 'Gust', 'Rumble', 'Chirp', 'Crackle', 'Scrape', 'Roll'];
const queries = ['door', 'metal hit', 'water drip', 'engine rumble', 'fire crackle'];
const searchBox = 'input[data-workbench-search="true"]';

// A fresh page with one new, empty tab whose browse-all list is showing: the reload empties the
// query cache, and closing the tabs kept from earlier samples keeps their number from growing.
async function freshSearchTab(page) {
  await page.reload();
  await page.waitForSelector(searchBox);
  await page.click('.source-tab-new');
  while ((await page.locator('.source-tab').count()) > 1) {
    await page.locator('.source-tab:not(.active) .source-tab-close').first().click();
  }
  if ((await page.getAttribute('.sound-smart-button', 'aria-pressed')) === 'true') await page.click('.sound-smart-button');
  await page.waitForSelector('tr.sound-asset-drag-source');
}

// Presses Enter and resolves, in ms after Enter, when the rows were painted and when the search
// request for the query left the page (null when none did).
function timeEnter(page, query) {
  return page.evaluate(
    ({ query, word }) =>
      new Promise((resolve, reject) => {
        const input = document.querySelector('input[data-workbench-search="true"]');
        performance.clearResourceTimings();
        const start = performance.now();
        // A request of an earlier page load may still end after the clearing: only one that left
        // after Enter counts.
        const searchRequest = () =>
          performance.getEntriesByType('resource').find((entry) => {
            const url = new URL(entry.name);
            return entry.startTime >= start && url.pathname.endsWith('/sound-library/search') && url.searchParams.get('q') === query;
          });
        const check = () => {
          const names = [...document.querySelectorAll('tr.sound-asset-drag-source td[data-column="name"]')].map((cell) => cell.textContent.toLowerCase());
          const request = searchRequest();
          // Rows drawn from the answer: the request has come back and every row names the word.
          if (request && request.responseEnd > 0 && names.length > 0 && names.every((name) => name.includes(word))) {
            // This frame paints the rows: its style, layout and paint follow this callback in the
            // same task, so a task of the highest priority posted now runs once the frame has
            // painted them, ahead of the page's own tasks queued meanwhile (the effects after the
            // paint) and not a whole frame later, as the next frame's callback would.
            const painted = () => resolve({ painted: performance.now() - start, sent: request.startTime - start });
            if (globalThis.scheduler?.postTask) globalThis.scheduler.postTask(painted, { priority: 'user-blocking' });
            else {
              const channel = new MessageChannel();
              channel.port1.onmessage = painted;
              channel.port2.postMessage(null);
            }
            return;
          }
          if (performance.now() - start > 60000) {
            reject(new Error(`no rows for "${query}" from a search request within 60 s`));
            return;
          }
          requestAnimationFrame(check);
        };
        input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
        requestAnimationFrame(check);
      }),
    { query, word: query.split(' ')[0] },
  );
}

const figures = (values) => `p50 ${percentile(values, 0.5).toFixed(0)} ms, p95 ${percentile(values, 0.95).toFixed(0)} ms`;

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
  await page.waitForSelector(searchBox);

  const all = { painted: [], afterSettle: [] };
  for (const query of queries) {
    const runs = [];
    for (let run = 0; run < samples; run += 1) {
      await freshSearchTab(page);
      await page.fill(searchBox, query);
      const timing = await timeEnter(page, query);
      // The stand-in's own answer time for the first page of this search, asked directly.
      const url = `http://127.0.0.1:${sidecar.port}/sound-library/search?q=${encodeURIComponent(query)}&pageSize=100`;
      const asked = performance.now();
      await (await fetch(url, { headers: { Authorization: `Bearer ${sidecar.token}` } })).json();
      runs.push({ ...timing, afterSettle: timing.painted - timing.sent, answered: performance.now() - asked });
    }
    const of = (key) => runs.map((run) => run[key]);
    all.painted.push(...of('painted'));
    all.afterSettle.push(...of('afterSettle'));
    console.log(
      `"${query}" (${samples} samples): first rows painted ${figures(of('painted'))} after Enter; ` +
        `the request left ${figures(of('sent'))} after Enter (the 200 ms settle); ` +
        `rows painted ${figures(of('afterSettle'))} after the request left; ` +
        `the stand-in answers the first page in ${figures(of('answered'))}`,
    );
  }
  console.log(
    `all queries (${all.painted.length} samples): first rows painted ${figures(all.painted)} after Enter, ${figures(all.afterSettle)} after the settle`,
  );
} finally {
  await browser?.close();
  await sidecar?.stop();
  await folder.remove();
}
