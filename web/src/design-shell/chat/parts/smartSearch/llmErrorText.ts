// The words for a failed smart expansion of a search: what went wrong, and that the local results
// are shown instead.

interface LlmErrorCase {
  pattern: RegExp;
  en: string;
  zh: string;
}

/** First match wins; the patterns ignore letter case. */
export const llmErrorCases: readonly LlmErrorCase[] = [
  { pattern: /http\s*40[13]\b/i, en: 'API authentication failed', zh: 'API 认证失败' },
  { pattern: /http\s*429\b/i, en: 'API rate limit reached', zh: 'API 请求受限' },
  { pattern: /timed out|time out|timeout/i, en: 'Smart expansion timed out', zh: '智能扩展请求超时' },
  { pattern: /token limit/i, en: 'Model output reached its token limit', zh: '模型输出达到长度上限' },
  { pattern: /empty completion/i, en: 'The model returned no search expansion', zh: '模型未返回搜索扩展内容' },
  { pattern: /non-json|expecting value|english_query/i, en: 'The model returned an invalid response format', zh: '模型返回格式不符合要求' },
];

const otherwise = { en: 'Smart expansion is unavailable', zh: '智能扩展暂不可用' };
const localResultsNote = { en: '. Showing local search results.', zh: '，已使用本地搜索结果。' };

export function llmErrorText(warning: string, chinese: boolean): string {
  const found = llmErrorCases.find((entry) => entry.pattern.test(warning)) ?? otherwise;
  return chinese ? found.zh + localResultsNote.zh : found.en + localResultsNote.en;
}
