import { describe, expect, it } from 'vitest';
import { readDragPayload, readSidebarDragData, sidebarEntryMediaType, soundAssetsMediaType } from './dragPayloads';

describe('readDragPayload', () => {
  it.each([
    ['keeps fit sounds and names the unnamed', soundAssetsMediaType,
      { kind: 'sound-assets', assets: [{ id: 3, name: 'Door' }, { id: 4 }, { id: 0, name: 'zero' }, { id: 2.5 }, 'x', { id: 9, path: '/a.wav', name: 7 }] },
      { kind: 'sound-assets', assets: [{ id: 3, name: 'Door' }, { id: 4, name: 'Audio #4' }, { id: 9, name: 'Audio #9', path: '/a.wav' }] }],
    ['refuses a sound list with no fit entry', soundAssetsMediaType, { kind: 'sound-assets', assets: [{ id: -1 }] }, null],
    ['refuses the other kind under the sound type', soundAssetsMediaType, { kind: 'sidebar-entry', entryType: 'chat', id: 1 }, null],
    ['labels an unlabelled entry', sidebarEntryMediaType, { kind: 'sidebar-entry', entryType: 'playlist', id: 5 },
      { kind: 'sidebar-entry', entryType: 'playlist', id: 5, label: 'playlist #5' }],
    ['refuses an unknown entry type', sidebarEntryMediaType, { kind: 'sidebar-entry', entryType: 'database', id: 5 }, null],
    ['refuses a non-integer id', sidebarEntryMediaType, { kind: 'sidebar-entry', entryType: 'chat', id: '5' }, null],
  ] as const)('%s', (_name, mediaType, value, expected) => {
    expect(readDragPayload(mediaType, JSON.stringify(value))).toEqual(expected);
  });

  it('gives null for text that is not JSON or not an object', () => {
    expect(readDragPayload(soundAssetsMediaType, '{')).toBeNull();
    expect(readDragPayload(sidebarEntryMediaType, '[1]')).toBeNull();
  });
});

describe('readSidebarDragData', () => {
  const transfer = (data: Record<string, string>) => ({ getData: (type: string) => data[type] ?? '' });

  it('prefers sounds and falls back to the sidebar entry when the sounds are unfit', () => {
    const sidebar = JSON.stringify({ kind: 'sidebar-entry', entryType: 'folder', id: 2, label: 'Hits' });
    const sounds = JSON.stringify({ kind: 'sound-assets', assets: [{ id: 1, name: 'A' }] });
    expect(readSidebarDragData(transfer({ [soundAssetsMediaType]: sounds, [sidebarEntryMediaType]: sidebar }))?.kind).toBe('sound-assets');
    expect(readSidebarDragData(transfer({ [soundAssetsMediaType]: '{}', [sidebarEntryMediaType]: sidebar }))).toEqual({
      kind: 'sidebar-entry', entryType: 'folder', id: 2, label: 'Hits',
    });
    expect(readSidebarDragData(transfer({}))).toBeNull();
    expect(readSidebarDragData(null)).toBeNull();
  });
});
