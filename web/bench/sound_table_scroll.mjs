// Benchmark: frame times while scrolling the sound result table with 100,000 rows in headless
// Chromium, against a plain scrolled list in the same browser and run as the floor. Prints p50,
// p95 and the longest frame (ms) of both and the ratio table / floor. `npm run build` is not
// needed: the probe page is built from source. Usage: node bench/sound_table_scroll.mjs [rows]
import { buildTestPages, launchChromium, pageOrigin, servePages } from '../e2e/harness/index.mjs';

const rows = Number(process.argv[2] ?? 100000);
// Pixels per frame: a steady fast wheel scroll, and a jump of a screenful and a half.
const speeds = [120, 1300];
const browser = await launchChromium({ viewport: { width: 1440, height: 900 } });
try {
  await servePages(browser.context, { roots: [await buildTestPages()] });
  const page = await browser.context.newPage();
  await page.goto(`${pageOrigin}/e2e/pages/soundTable.html?rows=${rows}`);
  await page.waitForSelector('tr.sound-asset-drag-source');
  // The floor: a plain scrolled list of 3,000 one-line rows in the same browser, the cheapest
  // thing that scrolls. The table can at best match it.
  const floor = await browser.context.newPage();
  await floor.setContent(
    `<div id="s" style="height:900px;overflow:auto;font:13px sans-serif">${'<div style="height:34px;border-bottom:1px solid #ccc;white-space:nowrap">cell text</div>'.repeat(3000)}</div>`,
  );
  const measure = async (target, selector, speed) => {
    await target.bringToFront();
    await target.evaluate((sel) => { document.querySelector(sel).scrollTop = 0; }, selector);
    const frames = await target.evaluate(async ([pixels, sel]) => {
      const scroller = document.querySelector(sel);
      const times = [];
      let last = performance.now();
      const end = performance.now() + 8000;
      // Scroll steadily through the list by the given pixels each frame, turning at either end.
      let direction = 1;
      await new Promise((resolve) => {
        const step = (now) => {
          times.push(now - last);
          last = now;
          if (now > end) return resolve();
          scroller.scrollTop += direction * pixels;
          if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) direction = -1;
          if (scroller.scrollTop <= 0) direction = 1;
          requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
      });
      return times.slice(5);
    }, [speed, selector]);
    frames.sort((a, b) => a - b);
    const at = (q) => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))];
    return { count: frames.length, p50: at(0.5), p95: at(0.95), longest: frames[frames.length - 1] };
  };
  const line = (label, speed, r) =>
    `${label}, scrolling ${speed} px a frame (${r.count} frames): frame time p50 ${r.p50.toFixed(1)} ms, p95 ${r.p95.toFixed(1)} ms, longest ${r.longest.toFixed(1)} ms`;
  for (const speed of speeds) {
    // Floor and table one after the other at each speed, so both see the same machine.
    const list = await measure(floor, '#s', speed);
    const table = await measure(page, '.sound-table', speed);
    console.log(line('plain list, 3000 rows (floor)', speed, list));
    console.log(line(`sound table, ${rows} rows`, speed, table));
    console.log(`  ratio at ${speed} px a frame: table p95 / floor p95 = ${(table.p95 / list.p95).toFixed(2)}, p50 ratio ${(table.p50 / list.p50).toFixed(2)}`);
  }
} finally {
  await browser.close();
}
