import { describe, expect, it } from 'vitest';
import { toProjectEntry } from './projectEntry';
import { applyProjectFilter, filterCounts, folderCounts, projectFilterIds, shownProjects, type ProjectFilterId } from './projectFilters';
import type { ProjectRecord } from './projectLibraryTypes';

const entry = (record: Partial<ProjectRecord> & { path: string }) => toProjectEntry(record);
const entries = [
  entry({ path: 'fav', favorite: true, status: 'Active', health: 'OK' }),
  entry({ path: 'done', status: 'done', health: 'Media Complete', folder_id: 'f1' }),
  entry({ path: 'nomedia', status: ' ACTIVE ', health: ' no media ', tags: ['t'] }),
  entry({ path: 'missing', missing_media: ['a'], health: 'Missing', folder_id: 'f1' }),
  entry({ path: 'external', external_count: 2, preview_status: 'Ready', preview_audio_path: '/x.wav' }),
  entry({ path: 'outdated', preview_status: 'outdated', last_opened: '2026-01-02' }),
];

describe('project filters', () => {
  it.each<[ProjectFilterId, string[]]>([
    ['all', ['fav', 'done', 'nomedia', 'missing', 'external', 'outdated']],
    ['favorites', ['fav']],
    ['recent', ['outdated']],
    ['previewReady', ['external']],
    ['active', ['fav', 'nomedia']],
    ['mediaComplete', ['fav', 'done']],
    ['noMedia', ['nomedia']],
    ['missingMedia', ['missing']],
    ['externalMedia', ['external']],
    ['tagged', ['nomedia']],
    ['done', ['done']],
  ])('%s', (filter, ids) => {
    expect(applyProjectFilter(entries, filter).map((e) => e.id)).toEqual(ids);
  });

  it('keeps the 20 latest openings for "recent", newest first, never the unopened', () => {
    const many = Array.from({ length: 25 }, (_, i) => entry({ path: `p${i}`, last_opened: `2026-01-${String(i + 1).padStart(2, '0')}`, folder_id: i % 2 ? 'f1' : null }));
    many.push(entry({ path: 'never', last_opened: '  ' }));
    const recent = applyProjectFilter(many, 'recent');
    expect(recent).toHaveLength(20);
    expect(recent[0]?.id).toBe('p24');
    expect(recent.map((e) => e.id)).not.toContain('never');
    expect(recent.map((e) => e.id)).not.toContain('p4');
    // Folder counts apply the list filter per folder: at most 20 each.
    const counts = folderCounts(many, ['f1'], 'recent');
    expect(counts.get('__all__')).toBe(20);
    expect(counts.get('f1')).toBe(12);
    expect(counts.get('__unfiled__')).toBe(13);
  });

  it('applies the folder filter first', () => {
    expect(shownProjects(entries, 'f1', 'all').map((e) => e.id)).toEqual(['done', 'missing']);
    expect(shownProjects(entries, '__unfiled__', 'missingMedia')).toEqual([]);
    expect(shownProjects(entries, 'gone', 'all')).toEqual([]);
    const counts = filterCounts(entries, 'f1');
    expect(Object.keys(counts)).toEqual([...projectFilterIds]);
    expect(counts).toMatchObject({ all: 2, done: 1, missingMedia: 1, favorites: 0 });
  });
});
