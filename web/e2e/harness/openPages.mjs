// Opening the app's pages in Chromium: a browser whose host shim points pages at a sidecar, the
// test pages with their probes, and the shipped workbench.
import { launchChromium } from './chromium.mjs';
import { installHostShim } from './hostShim.mjs';
import { pageOrigin, servePages } from './pageServer.mjs';
import { buildTestPages, distDir } from './testPages.mjs';

/**
 * Launches Chromium (`launchChromium(options)`) with the host shim answering `get_sidecar_endpoint`
 * from `endpoint` (a `switchableEndpoint()`). Resolves `{ context, close(), host }`, `host` being
 * the shim's handle; a failed shim install closes the browser again.
 */
export async function launchWithEndpoint(endpoint, options = {}) {
  const browser = await launchChromium(options);
  try {
    const host = await installHostShim(browser.context, { commands: { get_sidecar_endpoint: endpoint.handler } });
    return { ...browser, host };
  } catch (failure) {
    await browser.close();
    throw failure;
  }
}

/**
 * Serves the test pages before `distDir`, opens `/e2e/pages/<name>.html` (with `query`, such as
 * "?count=60", when given) and resolves with the page once it has set `window[probe]`.
 */
export async function openProbePage(context, name, probe, query = '') {
  await servePages(context, { roots: [await buildTestPages(), distDir] });
  const page = await context.newPage();
  await page.goto(`${pageOrigin}/e2e/pages/${name}.html${query}`);
  await page.waitForFunction((key) => window[key] !== undefined, probe);
  return page;
}

/**
 * Serves `distDir` and opens the shipped main page at `path` (default `/index.html`) with the
 * Bridge setup already dismissed, so the chrome is not covered; resolves with the page.
 */
export async function openWorkbench(context, path = '/index.html') {
  await context.addInitScript(() => localStorage.setItem('quillarby.bridgeSetup.dismissed', 'true'));
  await servePages(context, { roots: [distDir] });
  const page = await context.newPage();
  await page.goto(`${pageOrigin}${path}`);
  return page;
}

/**
 * Opens the plug-in browser of the shipped main page (`openWorkbench`) in English unless the test
 * chose a language, at the 1280×860 size its screenshots are taken at; resolves with the page.
 */
export async function openPluginBrowser(context) {
  await context.addInitScript(() => localStorage.getItem('quillarby.designShell.lang') ?? localStorage.setItem('quillarby.designShell.lang', 'en'));
  const page = await openWorkbench(context, '/index.html?module=plugins');
  await page.setViewportSize({ width: 1280, height: 860 });
  return page;
}
