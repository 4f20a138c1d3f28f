// Builds the test-only pages under web/e2e/pages/ with Vite into a temp folder. They import the
// page modules from web/src, so tests run the real module code without adding anything to the
// shipped bundle in web/dist.
import { rmSync } from 'node:fs';
import { mkdtemp, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const distDir = join(webDir, 'dist');
const pagesDir = join(webDir, 'e2e/pages');

let builtOnce;

/**
 * Builds every `web/e2e/pages/*.html` once per test process. Resolves with the output folder, to
 * serve as a root before `distDir`; page `x.html` is then at `/e2e/pages/x.html`.
 */
export function buildTestPages() {
  builtOnce ??= (async () => {
    const outDir = await mkdtemp(join(tmpdir(), 'quillarby-e2e-pages-'));
    const pages = (await readdir(pagesDir)).filter((name) => name.endsWith('.html'));
    await build({
      root: webDir,
      configFile: false,
      logLevel: 'warn',
      build: {
        outDir,
        emptyOutDir: true,
        assetsDir: 'e2e-assets',
        modulePreload: { polyfill: false },
        rolldownOptions: { input: Object.fromEntries(pages.map((name) => [basename(name, '.html'), join(pagesDir, name)])) },
      },
    });
    process.once('exit', () => rmSync(outDir, { recursive: true, force: true }));
    return outDir;
  })();
  return builtOnce;
}
