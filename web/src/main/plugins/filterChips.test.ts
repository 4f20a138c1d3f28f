import { describe, expect, it } from 'vitest';
import { chooseFacetValue, dropChip, entryChipId, folderChipId, isChipOn, joinChips, normaliseChips, orderedChipIds, removeChip, toggleChip, type ChipState } from './filterChips';

const delay = entryChipId('category', '延迟');
const reverb = entryChipId('category', '混响');
const vst3 = entryChipId('format', 'VST3');
const empty: ChipState = { entries: [], folder: null, order: [], groups: [] };
const withThree = [
  ['category', '延迟'],
  ['category', '混响'],
  ['format', 'VST3'],
].reduce((state, [key, value]) => chooseFacetValue(state, key as 'category' | 'format', value as string), empty);
const onChips = (state: ChipState) => [delay, reverb, vst3, folderChipId].filter((id) => isChipOn(state, id));

describe('filter chips', () => {
  it('uses the JSON text of key and value as the chip id', () => expect(delay).toBe('["category","延迟"]'));

  it('adds a new facet value switched on and toggles a known one', () => {
    expect(onChips(withThree)).toEqual([delay, reverb, vst3]);
    expect(onChips(chooseFacetValue(withThree, 'category', '延迟'))).toEqual([reverb, vst3]);
  });

  it('keeps exactly one chip on when a third chip joins a group', () => {
    const pair = joinChips(withThree, reverb, delay);
    expect(pair.groups).toEqual([[delay, reverb]]);
    expect(onChips(pair)).toEqual([delay, vst3]);
    const three = joinChips(pair, vst3, reverb);
    expect(three.groups).toEqual([[delay, reverb, vst3]]);
    expect(onChips(three)).toEqual([delay]);
  });

  it.each([
    ['itself', reverb, reverb],
    ['a missing chip', reverb, entryChipId('format', 'AU')],
  ])('refuses to join a chip to %s', (_, moving, target) => {
    expect(joinChips(withThree, moving, target)).toBe(withThree);
  });

  it('makes a toggled grouped chip the one that is on', () => {
    const pair = joinChips(withThree, reverb, delay);
    expect(onChips(toggleChip(pair, reverb))).toEqual([reverb, vst3]);
  });

  it('switches on another member when the chip that is on is removed, and dissolves a group of one', () => {
    const three = joinChips(joinChips(withThree, reverb, delay), vst3, delay);
    const removed = removeChip(three, delay);
    expect(onChips(removed)).toEqual([reverb]);
    expect(removed.groups).toEqual([[reverb, vst3]]);
    expect(removeChip(removed, reverb).groups).toEqual([]);
  });

  it('orders chips by the stored order, new ones after', () => {
    const state = { ...withThree, folder: { id: 'unfiled', enabled: true }, order: [vst3, 'gone', delay] };
    expect(orderedChipIds(state)).toEqual([vst3, delay, folderChipId, reverb]);
  });

  it('repairs stored groups on load', () => {
    const state = normaliseChips({ ...withThree, groups: [[delay, 'gone'], [reverb, vst3]] });
    expect(state.groups).toEqual([[reverb, vst3]]);
    expect(onChips(state)).toEqual([delay, reverb]);
  });
});

describe('dropping a dragged chip', () => {
  const base = { ...withThree, order: [delay, reverb, vst3] };
  const clap = entryChipId('format', 'CLAP');
  const four = chooseFacetValue(base, 'format', 'CLAP');

  it('moves a chip before or after another', () => {
    expect(orderedChipIds(dropChip(base, vst3, delay, 'before', 'before'))).toEqual([vst3, delay, reverb]);
    expect(orderedChipIds(dropChip(base, delay, vst3, 'after', 'after'))).toEqual([reverb, vst3, delay]);
  });

  it('groups an ungrouped chip dropped on the middle of another, keeping exactly one on', () => {
    const grouped = dropChip(base, vst3, delay, 'group', 'after');
    expect(grouped.groups).toEqual([[delay, vst3]]);
    expect(orderedChipIds(grouped)).toEqual([delay, vst3, reverb]);
    expect([delay, vst3].filter((id) => isChipOn(grouped, id))).toHaveLength(1);
  });

  it('moves a whole group when a grouped chip leaves it', () => {
    const grouped = joinChips(four, reverb, delay);
    const moved = dropChip(grouped, reverb, clap, 'after', 'after');
    expect(orderedChipIds(moved)).toEqual([vst3, clap, delay, reverb]);
    expect(moved.groups).toEqual(grouped.groups);
  });

  it('keeps groups together when a chip is dropped beside a grouped chip', () => {
    const grouped = joinChips(four, reverb, delay);
    expect(orderedChipIds(dropChip(grouped, clap, reverb, 'before', 'before'))).toEqual([clap, delay, reverb, vst3]);
    expect(orderedChipIds(dropChip(grouped, clap, delay, 'after', 'after'))).toEqual([delay, reverb, clap, vst3]);
  });
});
