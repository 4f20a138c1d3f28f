// @vitest-environment node
// Modules import in one direction: no import loop anywhere in the web sources.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { findImportCycles } from './importCycles';

const fixtures: string[] = [];
afterAll(() => fixtures.forEach((folder) => rmSync(folder, { recursive: true, force: true })));

/** A folder of sources, each file given by its path and its text. */
function sources(files: Record<string, string>): string {
  const folder = mkdtempSync(join(tmpdir(), 'import-cycles-'));
  fixtures.push(folder);
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(join(folder, path, '..'), { recursive: true });
    writeFileSync(join(folder, path), text);
  }
  return folder;
}

describe('import loops', () => {
  it.each<[string, Record<string, string>, string[][]]>([
    ['none in a chain', { 'a.ts': "import { b } from './b';", 'b.ts': "export const b = 1;" }, []],
    [
      'a loop through a type import, a re-export and a folder index',
      {
        'a.ts': "import type { B } from './b';",
        'b.ts': "export { c } from './c/index.js';",
        'c/index.ts': "import { a } from '../a';",
      },
      [['a.ts', 'b.ts', 'c/index.ts']],
    ],
    ['a loop through a dynamic import', { 'a.tsx': "const b = () => import('./b');", 'b.ts': "import './a';" }, [['a.tsx', 'b.ts']]],
    ['a file that imports itself', { 'a.ts': "import './a';" }, [['a.ts']]],
    ['packages do not count', { 'a.ts': "import React from 'react';" }, []],
  ])('%s', (_name, files, expected) => {
    expect(findImportCycles(sources(files))).toEqual(expected);
  });

  it('finds none in the web sources', () => {
    expect(findImportCycles(resolve(import.meta.dirname, '../src'))).toEqual([]);
  });
});
