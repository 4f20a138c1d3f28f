import { describe, expect, it } from 'vitest';
import { smartSearchState, smartSearchStepTexts, smartSearchUnavailableText, type SmartSearchInput } from './smartSearchState';

const base: SmartSearchInput = {
  requested: true,
  tabId: 1,
  effectiveQuery: 'rain',
  settledQuery: 'rain',
  cancelled: null,
  firstPage: { smart: true, refining: false, workflow_pending: [] },
  failed: false,
};

describe('smartSearchState', () => {
  it.each<[string, Partial<SmartSearchInput>, string]>([
    ['not requested', { requested: false, failed: true }, 'inactive'],
    ['ready', {}, 'ready'],
    ['cancelled for this tab and query', { cancelled: { tabId: 1, query: 'rain' } }, 'cancelled'],
    ['cancelled for another query', { cancelled: { tabId: 1, query: 'wind' } }, 'ready'],
    ['cancelled in another tab', { cancelled: { tabId: 2, query: 'rain' } }, 'ready'],
    ['debouncing', { settledQuery: 'rai' }, 'searching'],
    ['debouncing after a failure', { settledQuery: 'rai', failed: true }, 'searching'],
    ['no data yet', { firstPage: undefined }, 'searching'],
    ['refining', { firstPage: { smart: true, refining: true } }, 'searching'],
    ['failed', { failed: true, firstPage: undefined }, 'unavailable'],
    ['answered without smart', { firstPage: { smart: false, refining: false } }, 'unavailable'],
    ['answered with smart missing', { firstPage: { refining: false } }, 'unavailable'],
  ])('%s', (_, change, state) => expect(smartSearchState({ ...base, ...change })).toBe(state));
});

describe('smartSearchStepTexts', () => {
  it.each<[readonly string[] | undefined, 'en' | 'zh', string[]]>([
    [undefined, 'en', ['Sending query and reading the search index']],
    [undefined, 'zh', ['提交查询并读取搜索索引']],
    [[], 'en', ['Collecting audio candidates, scoring and ranking']],
    [['query_expansion', 'semantic_model'], 'en', ['Analyzing intent, expanding terms and exclusions', 'Loading audio semantic model for similarity matching']],
    [['translation_model', 'mystery'], 'zh', ['加载翻译模型，解析中英混合查询', '准备搜索结果']],
    [['mystery'], 'en', ['Preparing search results']],
  ])('%j in %s', (pending, lang, texts) => expect(smartSearchStepTexts(pending, lang)).toEqual(texts));
});

describe('smartSearchUnavailableText', () => {
  it.each([
    ['ab', 'en', 'Smart Search needs at least 3 characters'],
    ['a', 'zh', 'Smart Search 需要至少 3 个字符'],
    ['音频', 'en', 'Smart Search is unavailable'],
    ['rain', 'en', 'Smart Search is unavailable'],
    ['rain', 'zh', 'Smart Search 暂时无法完成'],
  ] as const)('%s in %s', (query, lang, text) => expect(smartSearchUnavailableText(query, lang)).toBe(text));
});
