import { afterEach, describe, expect, it } from 'vitest';
import {
  activeSoundColumnIds,
  autoResizeSoundColumnWidths,
  initialSoundLayout,
  legacySoundColumnsStorageKey,
  moveColumnId,
  placeColumnMenu,
  soundLayoutStorageKey,
  soundThumbnailColumnFlagKey,
  soundUcsColumnFlagKey,
  toggleSoundColumnVisibility,
  writeSoundLayout,
} from './soundColumnLayout';
import { clampInspectorWidth, inspectorStorageKey, readInspectorState, writeInspectorState } from './inspectorState';
import { defaultVisibleSoundColumns, soundColumnIds } from './soundColumns';
import { toSoundRow } from './soundRow';

afterEach(() => localStorage.clear());

const storeLayout = (layout: unknown) => localStorage.setItem(soundLayoutStorageKey, typeof layout === 'string' ? layout : JSON.stringify(layout));
const stored = () => JSON.parse(localStorage.getItem(soundLayoutStorageKey) ?? 'null');

describe('initial layout', () => {
  it.each([
    ['nothing stored', null],
    ['malformed JSON', '{"visible":'],
    ['visible not a list', { visible: 'name', order: [], widths: {} }],
    ['no widths', { visible: ['name'], order: ['name'] }],
    ['only unknown columns', { visible: ['bogus'], order: ['bogus'], widths: { bogus: 10 } }],
  ])('%s gives the defaults', (_, layout) => {
    if (layout !== null) storeLayout(layout);
    const initial = initialSoundLayout();
    expect(initial.visible).toEqual(defaultVisibleSoundColumns);
    expect(initial.order).toEqual(soundColumnIds);
    expect(initial).toMatchObject({ autoResize: true, fontSize: 'medium', widths: { name: 280, tags: 220 } });
  });

  it('keeps a stored layout, dropping unknown ids and bad widths, and completes the order', () => {
    localStorage.setItem(soundUcsColumnFlagKey, 'true');
    storeLayout({ autoResize: false, fontSize: 'large', visible: ['name', 'x'], order: ['name', 'x', 'score'], widths: { name: 400, score: -5, x: 9 } });
    const initial = initialSoundLayout();
    expect(initial).toMatchObject({ autoResize: false, fontSize: 'large', visible: ['name'] });
    expect(initial.order.slice(0, 3)).toEqual(['name', 'score', 'thumbnail']);
    expect(initial.order).toHaveLength(soundColumnIds.length);
    expect(initial.widths).toMatchObject({ name: 400, score: 60 });
    expect(initial.widths.x).toBeUndefined();
  });

  it('reads an unknown font size as medium', () => {
    storeLayout({ fontSize: 'huge', visible: ['name'], order: [], widths: {} });
    expect(initialSoundLayout().fontSize).toBe('medium');
  });
});

describe('one-time migrations', () => {
  it('replaces Audio Tags by UCS in a stored layout once, with the tags width', () => {
    storeLayout({ visible: ['score', 'name', 'tags'], order: ['score', 'name', 'tags', 'ucsCatid'], widths: { tags: 300 } });
    const initial = initialSoundLayout();
    expect(initial.visible).toEqual(['score', 'name', 'ucsCatid']);
    expect(initial.order.slice(0, 4)).toEqual(['score', 'name', 'ucsCatid', 'tags']);
    expect(initial.widths.ucsCatid).toBe(300);
    expect(stored().visible).toEqual(['score', 'name', 'ucsCatid']);
    expect(localStorage.getItem(soundUcsColumnFlagKey)).toBe('true');

    // The user hides UCS and shows Audio Tags again: that lasts.
    writeSoundLayout({ ...initial, visible: ['score', 'name', 'tags'] });
    expect(initialSoundLayout().visible).toEqual(['score', 'name', 'tags']);
  });

  it('renames tags in an order without UCS and takes 220 when tags had no width', () => {
    storeLayout({ visible: ['tags'], order: ['tags', 'name'], widths: {} });
    const initial = initialSoundLayout();
    expect(initial.order.slice(0, 2)).toEqual(['ucsCatid', 'name']);
    expect(initial.widths.ucsCatid).toBe(220);
  });

  it('migrates an older visible list: UCS for tags, the Image column appended once', () => {
    localStorage.setItem(legacySoundColumnsStorageKey, JSON.stringify(['score', 'name', 'tags', 'nope']));
    expect(initialSoundLayout().visible).toEqual(['score', 'name', 'ucsCatid', 'thumbnail']);
    expect(localStorage.getItem(soundThumbnailColumnFlagKey)).toBe('true');

    // The user hides the Image column in the older list: it is not appended again.
    localStorage.setItem(legacySoundColumnsStorageKey, JSON.stringify(['score', 'name']));
    expect(initialSoundLayout().visible).toEqual(['score', 'name']);
  });

  it('reads the older list only when the layout has no visible columns', () => {
    localStorage.setItem(legacySoundColumnsStorageKey, JSON.stringify(['path']));
    storeLayout({ visible: ['name'], order: [], widths: {} });
    expect(initialSoundLayout().visible).toEqual(['name']);
    storeLayout({ visible: [], order: [], widths: {} });
    expect(initialSoundLayout().visible).toEqual(['path', 'thumbnail']);
  });

  it('sets both flags when the defaults are shown', () => {
    initialSoundLayout();
    expect(localStorage.getItem(soundUcsColumnFlagKey)).toBe('true');
    expect(localStorage.getItem(soundThumbnailColumnFlagKey)).toBe('true');
    localStorage.setItem(legacySoundColumnsStorageKey, JSON.stringify(['name', 'tags']));
    expect(initialSoundLayout().visible).toEqual(['name', 'tags']);
  });
});

describe('visible columns', () => {
  it('always shows score, in the stored order', () => {
    expect(activeSoundColumnIds(['name', 'score', 'path'], ['path', 'name'])).toEqual(['name', 'score', 'path']);
  });

  it.each([
    [['name', 'path'], 'path', ['name']],
    [['name'], 'path', ['name', 'path']],
    [['name'], 'name', ['name']],
  ])('toggling in %j the column %s gives %j', (visible, id, result) => expect(toggleSoundColumnVisibility(visible, id)).toEqual(result));

  it.each([
    ['c', 'a', false, ['c', 'a', 'b', 'd']],
    ['a', 'c', true, ['b', 'c', 'a', 'd']],
    ['a', 'd', false, ['b', 'c', 'a', 'd']],
    ['d', 'a', true, ['a', 'd', 'b', 'c']],
    ['a', 'a', true, ['a', 'b', 'c', 'd']],
  ])('moving %s to %s (after: %s)', (dragged, target, after, order) => expect(moveColumnId(['a', 'b', 'c', 'd'], dragged, target, after)).toEqual(order));
});

describe('auto-resize', () => {
  const row = (name: string, path = '/p', description = '') => toSoundRow({ id: 1, name, path, sample_rate: 48000, table_metadata: { description } });

  it.each([
    ['name', [row('x'.repeat(60))], 380],
    ['name', [row('ab')], 61],
    ['name', [row('x'.repeat(10))], 104],
    ['sampleRate', [row('a')], 68],
    ['description', [row('a', '/p', 'd'.repeat(100))], 380],
    ['originator', [row('a')], 104],
    ['channels', [row('a')], 52],
    ['thumbnail', [row('a')], 58],
  ])('%s', (column, rows, width) => expect(autoResizeSoundColumnWidths(rows, [column])[column]).toBe(width));

  it('clamps narrow columns at 240 and looks at the first 60 rows only', () => {
    const rows = [...Array.from({ length: 60 }, () => row('a')), row('x'.repeat(200))];
    expect(autoResizeSoundColumnWidths(rows, ['name']).name).toBe(61);
    const long = toSoundRow({ id: 1, table_metadata: { originator: 'o'.repeat(100) } });
    expect(autoResizeSoundColumnWidths([long], ['originator']).originator).toBe(240);
  });
});

describe('column menu placement', () => {
  it.each([
    [[300, 200, 1600, 1000], { x: 300, y: 200 }],
    [[1500, 900, 1600, 1000], { x: 1350, y: 440 }],
    [[2, 3, 1600, 1000], { x: 12, y: 12 }],
    // A window shorter than the menu: the upper bound would be negative, the minimum wins.
    [[400, 300, 1600, 500], { x: 400, y: 12 }],
    [[100, 100, 200, 300], { x: 12, y: 12 }],
  ])('%j gives %j', (args, position) => expect(placeColumnMenu(...(args as [number, number, number, number]))).toEqual(position));
});

describe('inspector state', () => {
  const defaults = { visible: false, width: 340 };

  it.each([
    ['nothing stored', null, defaults],
    ['malformed', '{', defaults],
    ['a width too wide', JSON.stringify({ visible: true, width: 900 }), { visible: true, width: 560 }],
    ['a width too narrow', JSON.stringify({ visible: true, width: 10 }), { visible: true, width: 260 }],
    ['a visibility that is not a boolean', JSON.stringify({ visible: 'yes', width: 300 }), { visible: false, width: 300 }],
    ['a width that is not a number', JSON.stringify({ visible: true, width: '300' }), { visible: true, width: 340 }],
  ])('%s', (_, text, state) => {
    if (text !== null) localStorage.setItem(inspectorStorageKey('soundLibrary'), text);
    expect(readInspectorState('soundLibrary', defaults)).toEqual(state);
  });

  it('stores the clamped width', () => {
    writeInspectorState('soundLibrary', { visible: true, width: 700 });
    expect(JSON.parse(localStorage.getItem('quillarby.designShell.inspector.soundLibrary') ?? '')).toEqual({ visible: true, width: 560 });
    expect(clampInspectorWidth(400)).toBe(400);
  });
});
