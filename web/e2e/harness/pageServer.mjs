// Serves built web files at the app's page origin through Playwright routing: requests to the
// origin never reach the network, while requests from the page to 127.0.0.1 (the sidecar) are real
// cross-origin requests with real CORS preflights.
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

export const pageOrigin = 'http://quillarby.localhost';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webp': 'image/webp',
  '.woff2': 'font/woff2',
  '.csv': 'text/csv; charset=utf-8',
};

async function fileIn(root, pathname) {
  const relative = normalize(decodeURIComponent(pathname)).replace(/^([/\\])+/, '');
  if (relative.startsWith('..')) return undefined;
  const candidate = join(root, relative === '' ? 'index.html' : relative);
  if (!candidate.startsWith(root.endsWith(sep) ? root : root + sep)) return undefined;
  try {
    return (await stat(candidate)).isFile() ? candidate : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Answers every request to `origin` from the first of `roots` (folders) that holds the path; "/"
 * is "index.html"; anything else is 404. `headers` go on every answer (for example a
 * Content-Security-Policy). The origin is also granted Chromium's local-network-access
 * permission: the app's web view lets its pages reach the sidecar on 127.0.0.1, while Chromium
 * would otherwise block a page of a routed origin from calling the loopback address.
 * @param {import('playwright-core').BrowserContext | import('playwright-core').Page} target
 * @param {{ roots: string[], origin?: string, headers?: Record<string, string> }} options
 */
export async function servePages(target, { roots, origin = pageOrigin, headers = {} }) {
  const context = 'context' in target ? target.context() : target;
  await context.grantPermissions(['local-network-access'], { origin });
  await target.route(`${origin}/**`, async (route) => {
    const { pathname } = new URL(route.request().url());
    for (const root of roots) {
      const file = await fileIn(root, pathname);
      if (file) {
        const contentType = contentTypes[extname(file)] ?? 'application/octet-stream';
        return route.fulfill({ status: 200, body: await readFile(file), headers: { 'Content-Type': contentType, ...headers } });
      }
    }
    return route.fulfill({ status: 404, body: 'not found', headers: { 'Content-Type': 'text/plain' } });
  });
}
