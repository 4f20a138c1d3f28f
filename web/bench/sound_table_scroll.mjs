// Benchmark: frame times while scrolling the sound result table with 100,000 rows in headless
// Chromium. Prints p50, p95 and the longest frame (ms). Run after `npm run build` is not needed:
// the probe page is built from source. Usage: node bench/sound_table_scroll.mjs [rows]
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
  const measure = async (label, selector) => {
  for (const speed of speeds) {
  await page.evaluate((sel) => { document.querySelector(sel).scrollTop = 0; }, selector);
  const frames = await page.evaluate(async ([pixels, sel]) => {
    const table = document.querySelector(sel);
    const times = [];
    let last = performance.now();
    const end = performance.now() + 8000;
    // Scroll steadily through the whole list, a screenful and a half each frame, then back.
    let direction = 1;
    await new Promise((resolve) => {
      const step = (now) => {
        times.push(now - last);
        last = now;
        if (now > end) return resolve();
        table.scrollTop += direction * pixels;
        if (table.scrollTop + table.clientHeight >= table.scrollHeight - 1) direction = -1;
        if (table.scrollTop <= 0) direction = 1;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return times.slice(5);
  }, [speed, selector]);
  frames.sort((a, b) => a - b);
  const at = (q) => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))];
  console.log(
    `${label}, scrolling ${speed} px a frame (${frames.length} frames): ` +
      `frame time p50 ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, longest ${frames[frames.length - 1].toFixed(1)} ms`,
  );
  }
  };
  await measure(`sound table, ${rows} rows`, '.sound-table');
  // The same scrolling over a plain static table of 3,000 rows, as a measure of the machine.
  await page.setContent(
    `<div id="s" style="height:860px;overflow:auto;font:13px sans-serif"><table style="width:100%;border-collapse:collapse">${'<tr>' + '<td style="height:34px;border-bottom:1px solid #ccc">cell text</td>'.repeat(8) + '</tr>'}</table></div>`.replace(/<tr>.*<\/tr>/, (row) => row.repeat(3000)),
  );
  await measure('static table, 3000 rows (machine reference)', '#s');
} finally {
  await browser.close();
}
