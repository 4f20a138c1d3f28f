// Prints the size of every built chunk (raw and brotli) and the JavaScript each entry page loads:
// its module script with the preloaded chunks, and apart from them the chunks it loads later on
// demand. Reads a finished build: `npm run build && npm run bench:chunks [-- <dist folder>]`.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { basename, dirname, join, posix, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const distDir = resolve(process.argv[2] ?? join(webDir, 'dist'));
const pages = ['index.html', 'chat.html', 'tray.html'];
// The main page's JavaScript, all modules in, stays under this (brotli, bytes).
const mainPageBudget = 360 * 1024;

if (!existsSync(join(distDir, 'index.html'))) {
  console.error(`No build in ${distDir}: run npm run build first.`);
  process.exit(1);
}

// As the desktop program packs them: best quality, a 22-bit window.
const brotliSize = (bytes) =>
  brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;

const sizes = new Map();
for (const name of readdirSync(join(distDir, 'assets')).sort()) {
  const bytes = readFileSync(join(distDir, 'assets', name));
  sizes.set(`assets/${name}`, { raw: bytes.length, brotli: brotliSize(bytes) });
}

/** The chunks a script imports statically and those it imports on demand, as asset paths. */
function importsOf(asset) {
  const text = readFileSync(join(distDir, asset), 'utf8');
  const resolveFrom = (specifier) => posix.join(posix.dirname(asset), specifier);
  const staticImports = [...text.matchAll(/(?:\bfrom|\bimport)\s*["'`](\.{1,2}\/[^"'`]+\.js)["'`]/g)].map((m) => resolveFrom(m[1]));
  const dynamicImports = [...text.matchAll(/\bimport\(\s*["'`](\.{1,2}\/[^"'`]+\.js)["'`]\s*\)/g)].map((m) => resolveFrom(m[1]));
  return { staticImports, dynamicImports };
}

/** Every chunk `roots` import statically, the roots included. */
function staticClosure(roots) {
  const seen = new Set();
  const visit = (asset) => {
    if (seen.has(asset)) return;
    seen.add(asset);
    importsOf(asset).staticImports.forEach(visit);
  };
  roots.forEach(visit);
  return seen;
}

const kB = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const pad = (text, width) => String(text).padEnd(width);
const padLeft = (text, width) => String(text).padStart(width);
const total = (assets, field) => [...assets].reduce((sum, asset) => sum + (sizes.get(asset)?.[field] ?? 0), 0);
const chunkName = (asset) => basename(asset).replace(/-[\w-]{8}\.\w+$/, '');

console.log(`Built chunks in ${distDir}`);
console.log(`${pad('file', 48)}${padLeft('raw', 12)}${padLeft('brotli', 12)}`);
for (const [asset, size] of sizes) console.log(`${pad(asset, 48)}${padLeft(size.raw, 12)}${padLeft(size.brotli, 12)}`);

const pageTotals = {};
for (const page of pages) {
  const html = readFileSync(join(distDir, page), 'utf8');
  const fromPage = (href) => href.replace(/^\.?\//, '');
  const moduleScripts = [...html.matchAll(/<script[^>]*type="module"[^>]*src="([^"]+)"/g)].map((m) => fromPage(m[1]));
  const preloads = [...html.matchAll(/<link[^>]*rel="modulepreload"[^>]*href="([^"]+)"/g)].map((m) => fromPage(m[1]));
  const stylesheets = [...html.matchAll(/<link[^>]*rel="stylesheet"[^>]*href="([^"]+)"/g)].map((m) => fromPage(m[1]));
  const eager = new Set([...moduleScripts, ...preloads]);
  const loaded = staticClosure(moduleScripts);
  const unlisted = [...loaded].filter((asset) => !eager.has(asset));
  const lazyRoots = [...loaded].flatMap((asset) => importsOf(asset).dynamicImports);
  const lazy = [...staticClosure(lazyRoots)].filter((asset) => !loaded.has(asset));
  const allEager = new Set([...eager, ...loaded]);

  console.log(`\n${page}`);
  console.log(`  module script + preloads: ${[...allEager].map(chunkName).join(', ')}`);
  console.log(`    JavaScript: ${total(allEager, 'raw')} raw, ${total(allEager, 'brotli')} brotli (${kB(total(allEager, 'brotli'))})`);
  if (unlisted.length > 0) console.log(`    imported but not preloaded: ${unlisted.map(chunkName).join(', ')}`);
  console.log(`  stylesheets: ${stylesheets.map(chunkName).join(', ')} (${total(stylesheets, 'raw')} raw, ${total(stylesheets, 'brotli')} brotli)`);
  if (lazy.length > 0) {
    console.log(`  loaded on demand: ${lazy.map(chunkName).join(', ')}`);
    console.log(`    JavaScript: ${total(lazy, 'raw')} raw, ${total(lazy, 'brotli')} brotli (${kB(total(lazy, 'brotli'))})`);
  }
  pageTotals[page] = total(allEager, 'brotli') + total(lazy, 'brotli');
}

const main = pageTotals['index.html'];
console.log(`\nMain page JavaScript, on demand included: ${main} brotli (${kB(main)}) of the ${kB(mainPageBudget)} budget${main > mainPageBudget ? ' — OVER BUDGET' : ''}`);
