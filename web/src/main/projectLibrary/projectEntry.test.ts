import { describe, expect, it } from 'vitest';
import { hasProjectPreview, projectEntriesFromRecords, toProjectEntry } from './projectEntry';
import type { ProjectRecord } from './projectLibraryTypes';

describe('toProjectEntry', () => {
  it.each<[string, ProjectRecord, Partial<ReturnType<typeof toProjectEntry>>]>([
    ['name first', { path: '/p/a.rpp', name: 'Alpha', filename: 'a.rpp' }, { id: '/p/a.rpp', name: 'Alpha' }],
    ['file name next', { path: '/p/a.rpp', name: '', filename: 'a.rpp' }, { name: 'a.rpp' }],
    ['last segment of a Windows path', { path: 'C:\\Work\\Scene.RPP' }, { name: 'Scene.RPP' }],
    ['the path when it ends in a separator', { path: '/' }, { name: '/' }],
    ['done without letter case', { path: '/a', status: 'DONE' }, { done: true, status: 'DONE' }],
    ['health label over health', { path: '/a', health: 'OK', health_label: 'Media Complete' }, { health: 'Media Complete', healthCode: 'OK' }],
    ['health alone', { path: '/a', health: 'Missing' }, { health: 'Missing', healthCode: 'Missing' }],
    ['missing from the list when no count', { path: '/a', missing_media: ['x', 'y', 'z'] }, { missing: 3 }],
    ['the count over the list', { path: '/a', external_count: 1, external_media: ['x', 'y'] }, { external: 1 }],
    ['zeros and empties when absent', { path: '/a' }, { missing: 0, external: 0, media: 0, tracks: 0, previewDuration: 0, folderId: null, folderName: '', lastOpened: '', tags: false }],
    ['tags only when non-empty', { path: '/a', tags: ['x'] }, { tags: true }],
    ['preview label, else status', { path: '/a', preview_status: 'ready' }, { preview: 'ready', previewStatus: 'ready' }],
    ['folder', { path: '/a', folder_id: 'f1', folder_name: 'Scenes' }, { folderId: 'f1', folderName: 'Scenes' }],
  ])('%s', (_, record, expected) => {
    const entry = toProjectEntry(record);
    expect(entry).toMatchObject(expected);
    expect([entry.type, entry.daw, entry.length, entry.sr, entry.tempo]).toEqual(['', '', '', '', '']);
  });

  it('keeps the first record of a repeated path', () => {
    const entries = projectEntriesFromRecords([
      { path: '/a', name: 'First' },
      { path: '/b', name: 'B' },
      { path: '/a', name: 'Second' },
    ]);
    expect(entries.map((entry) => entry.name)).toEqual(['First', 'B']);
  });

  it.each([
    ['/x.wav', 'Ready', true],
    ['/x.wav', ' outdated ', true],
    ['/x.wav', 'Exporting', false],
    ['', 'ready', false],
  ])('preview of %j with status %j: %s', (previewAudioPath, previewStatus, expected) => {
    expect(hasProjectPreview({ previewAudioPath, previewStatus })).toBe(expected);
  });
});
