// Benchmark: the project library's gallery and table over 10,000 generated projects in headless
// Chromium. Prints the first render (page script start to the first painted frame) and the time of
// filter changes up to the next painted frame, in ms. The probe page is built from source.
// Usage: node bench/project_library_render.mjs [count]
import { buildTestPages, launchChromium, pageOrigin, servePages } from '../e2e/harness/index.mjs';

const count = Number(process.argv[2] ?? 10000);
const filters = ['favorites', 'missingMedia', 'recent', 'done', 'all'];
const browser = await launchChromium({ viewport: { width: 1440, height: 900 } });
try {
  await servePages(browser.context, { roots: [await buildTestPages()] });
  for (const view of ['gallery', 'table']) {
    const page = await browser.context.newPage();
    await page.goto(`${pageOrigin}/e2e/pages/projectLibrary.html?view=${view}&count=${count}`);
    await page.waitForFunction(() => window.projectProbe !== undefined, null, { timeout: 120000 });
    const first = await page.evaluate(() => window.projectProbe.firstRenderMs);
    const changes = [];
    for (const filter of filters) changes.push({ filter, ...(await page.evaluate((id) => window.projectProbe.filter(id), filter)) });
    console.log(`${view}, ${count} projects: first render ${first.toFixed(0)} ms`);
    for (const change of changes) console.log(`  filter "${change.filter}" (${change.matching} matching, ${change.rendered} rendered): ${change.ms.toFixed(0)} ms`);
    await page.close();
  }
} finally {
  await browser.close();
}
