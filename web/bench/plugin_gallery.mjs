// Benchmark: the plug-in browser's justified gallery over 5,000 generated plug-ins in headless
// Chromium, all cards in the gallery (rows near the visible part rendered). Prints the layout time of each window width change (from the change
// to the next painted frame) and the frame times while scrolling, in ms. The probe page is built
// from source. Usage: node bench/plugin_gallery.mjs [count]
import { buildTestPages, launchChromium, pageOrigin, servePages } from '../e2e/harness/index.mjs';

const count = Number(process.argv[2] ?? 5000);
const widths = [1000, 1400, 760, 1200, 540, 1280];
const browser = await launchChromium({ viewport: { width: 1440, height: 900 } });
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
try {
  await servePages(browser.context, { roots: [await buildTestPages()] });
  const page = await browser.context.newPage();
  await page.goto(`${pageOrigin}/e2e/pages/pluginGallery.html?count=${count}`);
  await page.waitForFunction(() => window.pluginProbe !== undefined, null, { timeout: 180000 });
  const cards = await page.evaluate(() => window.pluginProbe.cards);
  console.log(`gallery of ${count} plug-ins (${cards} cards)`);
  const layouts = [];
  for (const width of widths) {
    const { ms, rendered } = await page.evaluate((w) => window.pluginProbe.resize(w), width);
    layouts.push(ms);
    console.log(`  resize to ${width} px: ${ms.toFixed(0)} ms (${rendered} cards rendered)`);
  }
  console.log(`  layout per resize: mean ${(layouts.reduce((a, b) => a + b, 0) / layouts.length).toFixed(0)} ms, max ${Math.max(...layouts).toFixed(0)} ms`);
  const frames = await page.evaluate(() => window.pluginProbe.scroll(240, 60));
  const mean = frames.reduce((a, b) => a + b, 0) / frames.length;
  console.log(`  scrolling (240 frames, 60 px each): mean ${mean.toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms, max ${Math.max(...frames).toFixed(1)} ms per frame`);
  await page.close();
} finally {
  await browser.close();
}
