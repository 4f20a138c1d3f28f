// The device categories, how a build's categories are derived, and the labels of facet values.
import type { PluginRecord } from './pluginTypes';

export type UiLanguage = 'en' | 'zh';

export const deviceCategories: ReadonlyArray<{ key: string; en: string }> = [
  { key: '低音', en: 'Bass' },
  { key: '通道条', en: 'Channel Strip' },
  { key: '延迟', en: 'Delay' },
  { key: '失真与饱和', en: 'Drive' },
  { key: '鼓', en: 'Drums' },
  { key: '动态处理', en: 'Dynamics' },
  { key: '均衡器', en: 'EQ' },
  { key: '滤波器', en: 'Filter' },
  { key: '和声', en: 'Harmony' },
  { key: '调制', en: 'Modulation' },
  { key: '多重效果', en: 'Multi FX' },
  { key: '钢琴与键盘', en: 'Piano / Keys' },
  { key: '音高', en: 'Pitch' },
  { key: '混响', en: 'Reverb' },
  { key: '采样器', en: 'Sampler' },
  { key: '声场', en: 'Spatial' },
  { key: '工具', en: 'Utility' },
  { key: '合成器', en: 'Synth' },
  { key: '吉他', en: 'Guitar' },
  { key: '分析', en: 'Analyzer' },
  { key: '母带', en: 'Mastering' },
  { key: '混响与延迟', en: 'Reverb / Delay' },
  { key: '其他', en: 'Other' },
];

const labelByKey = new Map(deviceCategories.map((category) => [category.key, category.en]));

export function categoryLabel(key: string, lang: UiLanguage): string {
  const english = labelByKey.get(key);
  return english === undefined ? key : lang === 'zh' ? key : english;
}

const byName: ReadonlyArray<[RegExp, string]> = [
  [/\bchannel\s*strip\b/i, '通道条'],
  [/\bharmon(?:y|izer|iser)\b/i, '和声'],
  [/\bmulti[ -]?(?:fx|effects?)\b/i, '多重效果'],
  [/\bpiano\b|\bkeys\b|\bclavinet\b|\brhodes\b/i, '钢琴与键盘'],
  [/\bsampler\b|\breasamplomatic5000\b/i, '采样器'],
];
const refinedByName = new Set(['其他', '合成器', '音高', '动态处理', '混响与延迟', '']);

export function deriveCategory(category: string, name: string): string {
  const lowered = category.toLowerCase();
  let key = deviceCategories.find((each) => each.en.toLowerCase() === lowered)?.key ?? category;
  if (refinedByName.has(key)) key = byName.find(([pattern]) => pattern.test(name))?.[1] ?? key;
  if (key === '混响与延迟') {
    const reverbLike = /reverb|\bchambers?\b|vintageverb|\bplates?\b/i.test(name);
    const delayLike = /\bdelay\b|\becho\b/i.test(name);
    if (reverbLike !== delayLike) key = reverbLike ? '混响' : '延迟';
  }
  return key === '' ? '其他' : key;
}

/** The user's categories when chosen, else the one derived from the catalogue. */
export function buildCategories(record: PluginRecord): string[] {
  const overrides = record.categoryOverrides;
  if (overrides && overrides.length > 0) return overrides;
  return [deriveCategory(record.category, record.name)];
}

export function functionLabel(value: string, lang: UiLanguage): string {
  if (value === 'midi_fx') return 'MIDI FX';
  if (value === 'instrument') return lang === 'zh' ? '乐器' : 'Instrument';
  return lang === 'zh' ? '效果器' : 'Audio effect';
}

export function sourceLabel(value: string, lang: UiLanguage): string {
  if (value === 'reaper') return lang === 'zh' ? 'REAPER 原生' : 'REAPER';
  return lang === 'zh' ? '第三方' : 'Third party';
}

export type FacetKey = 'category' | 'function' | 'format' | 'creator' | 'source';
export const facetKeys: readonly FacetKey[] = ['category', 'function', 'format', 'creator', 'source'];

export const facetTitles: Record<FacetKey, { en: string; zh: string }> = {
  category: { en: 'Devices', zh: '设备' },
  function: { en: 'Function', zh: '功能' },
  format: { en: 'Format', zh: '格式' },
  creator: { en: 'Creator', zh: '厂商' },
  source: { en: 'Source', zh: '来源' },
};

export function facetValueLabel(key: FacetKey, value: string, lang: UiLanguage): string {
  if (key === 'category') return categoryLabel(value, lang);
  if (key === 'function') return functionLabel(value, lang);
  if (key === 'source') return sourceLabel(value, lang);
  if (value === '') {
    if (key === 'creator') return lang === 'zh' ? '未知厂商 / 作者' : 'Unknown creator';
    return lang === 'zh' ? '未分类' : 'Uncategorized';
  }
  return value;
}

/** The values of a facet a build has ("category": all of its categories). */
export function facetValues(record: PluginRecord, key: FacetKey): string[] {
  if (key === 'category') return buildCategories(record);
  if (key === 'function') return [record.function];
  return [record[key]];
}
