import { describe, expect, it } from 'vitest';
import { receivedDragPayload } from './receivedDragPayload';

describe('a drag payload received as an event detail', () => {
  it.each<[string, unknown, unknown]>([
    ['sounds keep their valid entries', { kind: 'sound-assets', assets: [{ id: 3, name: 'a.wav' }, { id: -1 }, 'x'] }, { kind: 'sound-assets', assets: [{ id: 3, name: 'a.wav' }] }],
    ['an entry', { kind: 'sidebar-entry', entryType: 'folder', id: 2, label: 'F' }, { kind: 'sidebar-entry', entryType: 'folder', id: 2, label: 'F' }],
    ['an unknown entry type', { kind: 'sidebar-entry', entryType: 'database', id: 2 }, null],
    ['no sounds left', { kind: 'sound-assets', assets: [{ id: 0 }] }, null],
    ['another kind', { kind: 'files', paths: ['/etc/passwd'] }, null],
    ['not an object', 'sound-assets', null],
    ['a cycle', (() => { const value: Record<string, unknown> = { kind: 'sidebar-entry' }; value.self = value; return value; })(), null],
  ])('%s', (_name, detail, expected) => {
    expect(receivedDragPayload(detail)).toEqual(expected);
  });
});
