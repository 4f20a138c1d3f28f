import { describe, expect, it } from 'vitest';
import { soundCellContent, soundSortValue, sortSoundRows } from './soundCellContent';
import { formatSoundScore, splitSoundTags, toSoundRow, type SoundRowSource } from './soundRow';

const record = (fields: Partial<SoundRowSource> = {}): SoundRowSource => ({ id: 7, name: 'Door Slam.wav', path: '/lib/Door Slam.wav', ...fields });

describe('toSoundRow', () => {
  it('maps the record fields to display text', () => {
    const row = toSoundRow(
      record({
        database_id: 3,
        duration: 65.4,
        sample_rate: 48000,
        channels: 2,
        bit_depth: 24,
        size: 1024,
        extension: '.wav',
        artwork_key: 'k1',
        has_artwork: true,
        metadata: { audio_layout: { channels: [{ index: 0, label: 'L', role: 'FL' }] } },
      }),
    );
    expect(row).toMatchObject({
      id: '7',
      databaseId: 3,
      duration: '1:05',
      durationSeconds: 65.4,
      sampleRate: '48000',
      channels: '2',
      bitDepth: '24',
      sizeBytes: 1024,
      fileFormat: 'WAV',
      artworkKey: 'k1',
      hasArtwork: true,
      tableMetadata: {},
      tags: [],
      score: '',
    });
    expect(row.audioLayout?.channels[0]?.role).toBe('FL');
  });

  it('leaves absent values empty and unknown ones null', () => {
    const row = toSoundRow(record({ duration: 0, metadata: { audio_layout: { channels: 'x' } } }));
    expect(row).toMatchObject({ duration: '', durationSeconds: 0, sampleRate: '', bitDepth: '', sizeBytes: null, hasArtwork: null, artworkKey: null, audioLayout: null, databaseId: null });
    expect(toSoundRow(record({ duration: Number.NaN })).durationSeconds).toBeNull();
  });

  it.each([
    [{ fileFormat: 'aiff' }, '.wav', 'AIFF'],
    [{ fileFormat: '  ' }, 'flac', 'FLAC'],
    [{}, null, ''],
  ])('file format from %j and extension %s is %s', (tableMetadata, extension, format) => {
    expect(toSoundRow(record({ table_metadata: tableMetadata, extension })).fileFormat).toBe(format);
  });
});

describe('formatSoundScore', () => {
  it.each([
    [{ search_score: 87 }, '87'],
    [{ search_score: 87.46 }, '87.5'],
    [{ search_score: 140 }, '100'],
    [{ search_score: -3 }, '0'],
    [{ similarity_score: 12.04, smart_search_score: 99 }, '12.0'],
    [{ search_score: null, smart_search_score: 42 }, '42'],
    [{ search_score: Number.NaN, smart_search_score: 42 }, ''],
    [{}, ''],
  ])('%j shows "%s"', (scores, text) => expect(formatSoundScore(scores)).toBe(text));
});

describe('splitSoundTags', () => {
  it.each([
    ['door, wood;slam | door', ['door', 'wood', 'slam']],
    [' , ;| ', []],
    [42, []],
    [Array.from({ length: 30 }, (_, i) => `t${i}`).join(','), Array.from({ length: 24 }, (_, i) => `t${i}`)],
  ])('%j gives %j', (value, tags) => expect(splitSoundTags(value)).toEqual(tags));
});

describe('soundCellContent', () => {
  const row = toSoundRow(
    record({
      table_metadata: { tags: 'a, b', description: '  Creaky  ', ucsCatid: 'DOORWood', ucsSubcategory: 'WOOD', ucsCategory: 'DOORS', ucsSource: 'hybrid_llm', ucsConfidence: 0.834 },
    }),
  );

  it.each([
    ['name', { kind: 'text', text: 'Door Slam.wav' }],
    ['thumbnail', { kind: 'thumbnail' }],
    ['tags', { kind: 'tags', tags: ['a', 'b'] }],
    ['description', { kind: 'text', text: 'Creaky' }],
    ['originator', { kind: 'text', text: '—' }],
    ['ucsCatid', { kind: 'ucs', chips: ['DOORWood', 'WOOD'], confidence: 'LLM 83%', tooltip: 'DOORS · hybrid_llm · LLM 83%' }],
  ])('%s', (column, cell) => expect(soundCellContent(row, column)).toEqual(cell));

  it.each([
    [{}, { kind: 'unclassified', text: 'Unclassified' }],
    [{ ucsCatid: ' ' }, { kind: 'unclassified', text: 'Unclassified' }],
    [{ ucsCatid: 'X', ucsSource: 'manual', ucsConfidence: 0.9 }, { kind: 'ucs', chips: ['X'], confidence: null, tooltip: 'UCS · manual' }],
    [{ ucsCatid: 'X', ucsSource: 'local_clap', ucsConfidence: 1.7 }, { kind: 'ucs', chips: ['X'], confidence: 'Local 100%', tooltip: 'UCS · local_clap · Local 100%' }],
    [{ ucsCatid: 'X', ucsSource: 'ai' }, { kind: 'ucs', chips: ['X'], confidence: null, tooltip: 'UCS · ai' }],
  ])('UCS cell of %j', (tableMetadata, cell) => expect(soundCellContent(toSoundRow(record({ table_metadata: tableMetadata })), 'ucsCatid')).toEqual(cell));

  it('sort values follow the cells without decoration', () => {
    expect(soundSortValue(row, 'thumbnail')).toBe('');
    expect(soundSortValue(row, 'tags')).toBe('a, b');
    expect(soundSortValue(row, 'ucsCatid')).toBe('DOORWood · WOOD');
    expect(soundSortValue(row, 'originator')).toBe('');
  });
});

describe('sortSoundRows', () => {
  const rows = ['Take 10', 'take 2', 'Étude', 'etude b', 'Alpha', 'Take 1'].map((name, index) => toSoundRow(record({ id: index, name })));
  const names = (sorted: typeof rows) => sorted.map((row) => row.name);

  it('compares digit runs as numbers and ignores case and accents', () => {
    expect(names(sortSoundRows(rows, 'name', 'asc'))).toEqual(['Alpha', 'Étude', 'etude b', 'Take 1', 'take 2', 'Take 10']);
  });

  it('reverses for desc and leaves the input untouched', () => {
    expect(names(sortSoundRows(rows, 'name', 'desc'))).toEqual(['Take 10', 'take 2', 'Take 1', 'etude b', 'Étude', 'Alpha']);
    expect(names(rows)[0]).toBe('Take 10');
  });

  it('keeps the order of equal values', () => {
    const same = [1, 2, 3].map((id) => toSoundRow(record({ id, name: 'Same' })));
    expect(sortSoundRows(same, 'name', 'asc').map((row) => row.id)).toEqual(['1', '2', '3']);
    expect(sortSoundRows(same, 'name', 'desc').map((row) => row.id)).toEqual(['1', '2', '3']);
  });
});
