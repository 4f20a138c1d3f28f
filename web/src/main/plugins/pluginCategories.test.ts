import { describe, expect, it } from 'vitest';
import { buildCategories, categoryLabel, deriveCategory, facetValueLabel } from './pluginCategories';
import { pluginRecord } from './pluginRecord.testkit';

describe('deriveCategory', () => {
  it.each([
    ['Reverb / Delay', 'Echo Plate', '混响与延迟'],
    ['Reverb / Delay', 'Plate Reverb', '混响'],
    ['reverb / delay', 'Space Delay', '延迟'],
    ['Other', 'Piano Keys Suite', '钢琴与键盘'],
    ['Synth', 'Vocal Harmonizer', '和声'],
    ['Dynamics', 'Console Channel Strip', '通道条'],
    ['', 'Multi-FX Rack', '多重效果'],
    ['', 'Nothing Special', '其他'],
    ['EQ', 'Piano EQ', '均衡器'],
    ['Weird Thing', 'Sampler', 'Weird Thing'],
  ])('%s with %s → %s', (category, name, key) => {
    expect(deriveCategory(category, name)).toBe(key);
  });

  it('takes the user’s categories over the derived one', () => {
    expect(buildCategories(pluginRecord('a', { category: 'Reverb / Delay', name: 'Plate Reverb', categoryOverrides: ['鼓', '母带'] }))).toEqual(['鼓', '母带']);
    expect(buildCategories(pluginRecord('a', { category: 'Reverb / Delay', name: 'Plate Reverb', categoryOverrides: [] }))).toEqual(['混响']);
  });
});

describe('labels', () => {
  it.each([
    ['category', '混响', 'en', 'Reverb'],
    ['category', '混响', 'zh', '混响'],
    ['category', 'Custom', 'en', 'Custom'],
    ['function', 'midi_fx', 'zh', 'MIDI FX'],
    ['function', 'instrument', 'zh', '乐器'],
    ['function', 'anything', 'en', 'Audio effect'],
    ['source', 'reaper', 'zh', 'REAPER 原生'],
    ['source', 'vendor', 'en', 'Third party'],
    ['creator', '', 'en', 'Unknown creator'],
    ['format', '', 'zh', '未分类'],
    ['format', 'CLAP', 'en', 'CLAP'],
  ] as const)('%s %s in %s → %s', (key, value, lang, label) => {
    expect(facetValueLabel(key, value, lang)).toBe(label);
  });
  it('shows unknown categories as they are', () => expect(categoryLabel('Loud', 'zh')).toBe('Loud'));
});
