// Where a tab's smart search stands, and the texts of its progress and status rows.

export type SmartSearchState = 'inactive' | 'searching' | 'ready' | 'unavailable' | 'cancelled';
export type SmartSearchLang = 'en' | 'zh';

export interface SmartSearchFirstPage {
  smart?: boolean;
  refining?: boolean;
  workflow_pending?: readonly string[];
}

export interface SmartSearchInput {
  /** The tab is smart, its effective query is not blank, no frozen rows, not an image group. */
  requested: boolean;
  tabId: number;
  effectiveQuery: string;
  settledQuery: string;
  cancelled: { tabId: number; query: string } | null;
  firstPage: SmartSearchFirstPage | undefined;
  failed: boolean;
}

export function smartSearchState(input: SmartSearchInput): SmartSearchState {
  if (!input.requested) return 'inactive';
  if (input.cancelled && input.cancelled.tabId === input.tabId && input.cancelled.query === input.effectiveQuery) return 'cancelled';
  if (input.settledQuery !== input.effectiveQuery) return 'searching';
  if (input.failed) return 'unavailable';
  if (!input.firstPage || input.firstPage.refining) return 'searching';
  return input.firstPage.smart === true ? 'ready' : 'unavailable';
}

/** True when the table holds back its result rows for the status rows. */
export const smartSearchHidesRows = (state: SmartSearchState): boolean => state === 'searching' || state === 'unavailable' || state === 'cancelled';

type Text = Readonly<Record<SmartSearchLang, string>>;

const sendingStep: Text = { en: 'Sending query and reading the search index', zh: '提交查询并读取搜索索引' };
const rankingStep: Text = { en: 'Collecting audio candidates, scoring and ranking', zh: '整理候选音频，计算相关度并排序' };
const pendingStepTexts: Readonly<Record<string, Text>> = {
  query_expansion: { en: 'Analyzing intent, expanding terms and exclusions', zh: '分析搜索意图，扩展关键词与排除词' },
  translation_model: { en: 'Loading translation model, parsing mixed-language terms', zh: '加载翻译模型，解析中英混合查询' },
  semantic_model: { en: 'Loading audio semantic model for similarity matching', zh: '加载音频语义模型，准备相似度匹配' },
};
const otherStep: Text = { en: 'Preparing search results', zh: '准备搜索结果' };

/** The steps shown while searching: `pending` undefined means no answer yet (or still debouncing). */
export function smartSearchStepTexts(pending: readonly string[] | undefined, lang: SmartSearchLang): string[] {
  if (pending === undefined) return [sendingStep[lang]];
  if (pending.length === 0) return [rankingStep[lang]];
  return pending.map((id) => (pendingStepTexts[id] ?? otherStep)[lang]);
}

export function smartSearchUnavailableText(effectiveQuery: string, lang: SmartSearchLang): string {
  const characters = [...effectiveQuery];
  const tooShort = characters.length <= 2 && characters.every((character) => character.charCodeAt(0) < 128);
  if (tooShort) return lang === 'zh' ? 'Smart Search 需要至少 3 个字符' : 'Smart Search needs at least 3 characters';
  return lang === 'zh' ? 'Smart Search 暂时无法完成' : 'Smart Search is unavailable';
}

export const smartSearchTexts = {
  title: { en: 'Smart Search', zh: 'Smart Search' },
  cancel: { en: 'Cancel', zh: '取消' },
  retry: { en: 'Retry', zh: '重试' },
  cancelled: { en: 'Search cancelled', zh: '搜索已取消' },
  seconds: { en: 's', zh: '秒' },
  view: { en: 'View', zh: '查看' },
  complete: { en: 'Smart Search complete', zh: 'Smart Search 已完成' },
  failed: { en: 'Smart Search could not finish', zh: 'Smart Search 未完成' },
  viewResults: { en: 'View results →', zh: '查看结果 →' },
  openSearch: { en: 'Open search →', zh: '查看搜索 →' },
  loading: { en: 'Loading', zh: '加载中' },
  searching: { en: 'Searching', zh: '搜索中' },
} as const satisfies Record<string, Text>;
