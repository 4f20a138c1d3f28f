// Benchmark: time from a click on a result row to its waveform painted and to the transport in
// the phase "playing", the player's answer applied (auto-play on, previews on the stand-in's silent clock), for rows whose
// waveform is fetched cold and for rows the neighbour prefetch has already fetched. Prints the
// median and the worst of each. Needs `npm run build` and the stand-in built.
// Usage: node bench/sound_transport.mjs [rounds]
import { launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from '../e2e/harness/index.mjs';
import { writeSoundFolder } from '../e2e/fixtures/wavFiles.mjs';

const rounds = Number(process.argv[2] ?? 8);
const names = Array.from({ length: rounds * 4 + 4 }, (_, i) => `Bench Tone ${String(i).padStart(3, '0')}`);

const folder = await writeSoundFolder(names);
let sidecar;
let browser;
try {
  sidecar = await startSidecar({ library: [folder.dir] });
  browser = await launchWithEndpoint(switchableEndpoint(sidecar), { viewport: { width: 1440, height: 1000 } });
  const page = await openWorkbench(browser.context, '/index.html?module=sound_library');
  await page.waitForSelector('tr.sound-asset-drag-source');

  /** Clicks the row with `index` and resolves with the times to the waveform painted and to playing. */
  const selectAndTime = async (index) => {
    // The table renders only the rows in view: scroll the row in first.
    await page.$eval('.sound-table', (table, rowIndex) => table.scrollTo(0, Math.max(0, rowIndex * 34 - 120)), index);
    await page.waitForSelector(`tr.sound-asset-drag-source[data-index="${index}"]`);
    await page.waitForTimeout(100);
    return page.evaluate(
      (rowIndex) =>
        new Promise((resolve, reject) => {
          const row = document.querySelector(`tr.sound-asset-drag-source[data-index="${rowIndex}"] td[data-column="name"]`);
          if (!row) {
            reject(new Error(`row ${rowIndex} is not rendered`));
            return;
          }
          const name = row.textContent;
          const start = performance.now();
          row.click();
          const times = {};
          const check = () => {
            const now = performance.now();
            const wave = document.querySelector('.sound-waveform-wave[data-has-data="true"]');
            const path = document.querySelector('.sound-breadcrumb-path')?.textContent ?? '';
            const current = path.endsWith(`${name}`) || path.includes(name);
            if (times.painted === undefined && wave && current) times.painted = now - start;
            if (times.playing === undefined && current && document.querySelector('.sound-play-button[data-phase="playing"]')) times.playing = now - start;
            if (times.painted !== undefined && times.playing !== undefined) resolve(times);
            else if (now - start > 20000) reject(new Error(`row ${rowIndex} timed out`));
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      index,
    );
  };

  const cold = [];
  const warm = [];
  for (let round = 0; round < rounds; round += 1) {
    const base = round * 4 + 1;
    // Far from the last selection: nothing of this row was fetched before.
    cold.push(await selectAndTime(base));
    await page.click('button[aria-label="Stop"]');
    // Give the neighbour prefetch its 250 ms and the fetches time to finish.
    await page.waitForTimeout(1200);
    warm.push(await selectAndTime(base + 1));
    await page.click('button[aria-label="Stop"]');
    await page.waitForTimeout(300);
  }
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
  };
  const show = (label, runs) => {
    for (const key of ['painted', 'playing']) {
      const values = runs.map((run) => run[key]);
      console.log(`${label.padEnd(15)} ${key === 'painted' ? 'waveform painted' : 'playing        '}  median ${median(values).toFixed(1)} ms  worst ${Math.max(...values).toFixed(1)} ms  (${values.length} runs)`);
    }
  };
  show('cold', cold);
  show('prefetch warm', warm);
} finally {
  await browser?.close();
  await sidecar?.stop();
  await folder.remove();
}
