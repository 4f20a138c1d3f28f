// @vitest-environment node
// Builds the pages in memory and checks the script files the desktop program's asset table and
// the pages' script digests are made from.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { build, type Rolldown } from 'vite';
import { beforeAll, describe, expect, it } from 'vitest';
import { ucsEntriesFromCsv, ucsTableCsvPath } from './ucsTableModule';

const webRoot = resolve(import.meta.dirname, '..');

/** "assets/design-shell-Ab_c1234.js" → "design-shell". */
const baseName = (fileName: string) => fileName.replace(/^assets\//, '').replace(/-[A-Za-z0-9_-]{8}\.js$/, '');

let output: Rolldown.RolldownOutput['output'];

beforeAll(async () => {
  const result = await build({ root: webRoot, configFile: resolve(webRoot, 'vite.config.ts'), logLevel: 'silent', build: { write: false } });
  const first = Array.isArray(result) ? result[0] : (result as Rolldown.RolldownOutput);
  if (!first) throw new Error('the build produced no output');
  output = first.output;
}, 60_000);

function page(name: string): string {
  const html = output.find((file) => file.fileName === name);
  if (html?.type !== 'asset') throw new Error(`${name} was not built`);
  return String(html.source);
}

const preloads = (html: string) => [...html.matchAll(/<link rel="modulepreload"[^>]* href="\/([^"]+)"/g)].map((match) => baseName(match[1] ?? ''));
const moduleScripts = (html: string) => [...html.matchAll(/<script type="module"[^>]* src="\/([^"]+)"/g)].map((match) => baseName(match[1] ?? ''));

describe('script files of the build', () => {
  it('are exactly the nine modules, one file each, with names of the form base-hash.js', () => {
    const scripts = output.filter((file) => file.fileName.endsWith('.js')).map((file) => file.fileName);
    for (const script of scripts) expect(script).toMatch(/^assets\/[A-Za-z0-9_-]+-[A-Za-z0-9_-]{8}\.js$/);
    expect(scripts.map(baseName).sort()).toEqual(['chat', 'design-shell', 'desktopShell', 'index', 'main', 'tray', 'trayMenuData', 'ucs_v8_2_1', 'vendor']);
  });

  it.each([
    ['index.html', 'main', ['vendor', 'desktopShell', 'design-shell', 'trayMenuData']],
    ['chat.html', 'chat', ['vendor', 'desktopShell', 'design-shell']],
    ['tray.html', 'tray', ['vendor', 'desktopShell', 'trayMenuData']],
  ])('%s runs %s and preloads vendor first, then the modules it shares', (name, script, shared) => {
    const html = page(name);
    expect(moduleScripts(html)).toEqual([script]);
    const preloaded = preloads(html);
    expect(preloaded[0]).toBe('vendor');
    expect([...preloaded].sort()).toEqual([...shared].sort());
  });

  it('makes the four stylesheets, and each page links only its own', () => {
    const styles = output.filter((file) => file.fileName.endsWith('.css')).map((file) => file.fileName.replace(/^assets\//, '').replace(/-[A-Za-z0-9_-]{8}\.css$/, ''));
    expect(styles.sort()).toEqual(['design-shell', 'index', 'main', 'tray']);
    const links = (name: string) =>
      [...page(name).matchAll(/<link rel="stylesheet"[^>]* href="\/assets\/([^"]+)-[A-Za-z0-9_-]{8}\.css"/g)].map((match) => match[1]);
    expect(links('index.html')).toEqual(['design-shell', 'main']);
    expect(links('chat.html')).toEqual(['design-shell']);
    expect(links('tray.html')).toEqual(['tray']);
  });

  it('keeps the UCS table whole in a script of its own', () => {
    const table = output.find((file) => file.type === 'chunk' && baseName(file.fileName) === 'ucs_v8_2_1');
    expect(table?.type === 'chunk' && table.exports.sort()).toEqual(['default', 'entries', 'version']);
    expect(table?.type === 'chunk' && table.imports).toEqual([]);
    // The rows are script data generated at build time: no CSV text ships and none is parsed.
    expect(table?.type === 'chunk' && table.code).not.toContain('Synonyms - Comma Separated');
  });

  it('ships the UCS table script that loads as the rows of the published CSV', async () => {
    const table = output.find((file) => file.type === 'chunk' && baseName(file.fileName) === 'ucs_v8_2_1');
    if (table?.type !== 'chunk') throw new Error('the UCS table script was not built');
    const loaded = (await import(`data:text/javascript;base64,${Buffer.from(table.code).toString('base64')}`)) as { version: string; entries: unknown[] };
    expect(loaded.version).toBe('8.2.1');
    expect(loaded.entries).toEqual(ucsEntriesFromCsv(readFileSync(ucsTableCsvPath(webRoot), 'utf8')));
  });
});
