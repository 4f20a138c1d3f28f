import { afterEach, describe, expect, it } from 'vitest';
import { emptyWorkspace, readFollowedCaptureJob, readWorkspace, writeFollowedCaptureJob, writeWorkspace, parseChipGroups, parseFilterEntries, parseFolderSelection, parseFolderStore, parsePendingImport, parseWorkspace } from './pluginStorage';

describe('stored collections', () => {
  it.each([
    [null, { chain: [], recent: [], hidden: [], channels: {}, view: 'grid' }],
    ['text', { chain: [], recent: [], hidden: [], channels: {}, view: 'grid' }],
    [
      { chain: ['a', 1, 'a'], recent: [null, 'b'], hidden: ['c', 'c'], channels: { g: 'b', h: 2 }, view: 'list' },
      { chain: ['a', 'a'], recent: ['b'], hidden: ['c'], channels: { g: 'b' }, view: 'list' },
    ],
    [{ channels: ['x'], view: 'tiles' }, { chain: [], recent: [], hidden: [], channels: {}, view: 'grid' }],
  ])('workspace %j', (stored, workspace) => expect(parseWorkspace(stored)).toEqual(workspace));

  it('cuts the chain and the recent list to 500', () => {
    const long = Array.from({ length: 600 }, (_, i) => `p${i}`);
    const workspace = parseWorkspace({ chain: long, recent: long });
    expect(workspace.chain).toHaveLength(500);
    expect(workspace.recent).toHaveLength(500);
  });

  it('keeps folders with text ids and assignments to existing folders', () => {
    expect(parseFolderStore({ folders: [{ id: 'f', name: 'A' }, { id: 2, name: 'B' }], assignments: { a: 'f', b: 'gone', c: 3 } })).toEqual({
      folders: [{ id: 'f', name: 'A' }],
      assignments: { a: 'f' },
    });
  });

  it.each([
    [{ id: 'unfiled', enabled: false }, { id: 'unfiled', enabled: false }],
    [{ id: 'f', enabled: true }, { id: 'f', enabled: true }],
    [{ id: 'gone', enabled: true }, null],
    [{ id: 'f', enabled: 'yes' }, null],
  ])('folder selection %j', (stored, selection) => expect(parseFolderSelection(stored, [{ id: 'f', name: 'A' }])).toEqual(selection));

  it('keeps the first of each filter entry and valid keys only', () => {
    expect(
      parseFilterEntries([
        { key: 'format', value: 'VST3', enabled: true },
        { key: 'format', value: 'VST3', enabled: false },
        { key: 'colour', value: 'red', enabled: true },
        { key: 'creator', value: '', enabled: true },
      ]),
    ).toEqual([{ key: 'format', value: 'VST3', enabled: true }]);
  });

  it('keeps each chip in one group of at least two', () => {
    expect(parseChipGroups([['a', 'b'], ['b', 'c'], ['d', 'e', ''], 'x'])).toEqual([['a', 'b'], ['d', 'e']]);
  });

  it.each([
    [{ id: 'r', target: { trackGuid: 'g' }, ids: ['a'] }, true],
    [{ id: 'r', target: {}, ids: ['a'] }, false],
    [{ id: 'r', target: { trackGuid: 'g' }, ids: ['a', 1] }, false],
    [{ target: { trackGuid: 'g' }, ids: [] }, false],
  ])('pending import %j restored: %s', (stored, restored) => expect(parsePendingImport(stored) !== null).toBe(restored));
});

describe('storage the page may not use', () => {
  const own = { local: Object.getOwnPropertyDescriptor(window, 'localStorage'), session: Object.getOwnPropertyDescriptor(window, 'sessionStorage') };
  afterEach(() => {
    if (own.local) Object.defineProperty(window, 'localStorage', own.local);
    if (own.session) Object.defineProperty(window, 'sessionStorage', own.session);
  });

  it('reads defaults and reports failed writes when reaching the storage throws', () => {
    const refuse = () => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    };
    Object.defineProperty(window, 'localStorage', { configurable: true, get: refuse });
    Object.defineProperty(window, 'sessionStorage', { configurable: true, get: refuse });
    expect(readWorkspace()).toEqual(emptyWorkspace());
    expect(writeWorkspace(emptyWorkspace())).toBe(false);
    expect(readFollowedCaptureJob()).toBeNull();
    expect(writeFollowedCaptureJob('job')).toBe(false);
  });
});
