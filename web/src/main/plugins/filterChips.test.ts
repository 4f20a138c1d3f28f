import { describe, expect, it } from 'vitest';
import { chooseFacetValue, entryChipId, folderChipId, isChipOn, joinChips, normaliseChips, orderedChipIds, removeChip, toggleChip, type ChipState } from './filterChips';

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
