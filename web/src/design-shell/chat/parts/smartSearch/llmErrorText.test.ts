import { describe, expect, it } from 'vitest';
import { llmErrorText } from './llmErrorText';

describe('llmErrorText', () => {
  it.each([
    ['Upstream answered HTTP 401 Unauthorized', 'API authentication failed', 'API 认证失败'],
    ['http 403 forbidden', 'API authentication failed', 'API 认证失败'],
    ['Provider error: HTTP 429 Too Many Requests', 'API rate limit reached', 'API 请求受限'],
    ['Request TIMED OUT after 30 s', 'Smart expansion timed out', '智能扩展请求超时'],
    ['read time out', 'Smart expansion timed out', '智能扩展请求超时'],
    ['socket timeout', 'Smart expansion timed out', '智能扩展请求超时'],
    ['finish_reason: Token Limit', 'Model output reached its token limit', '模型输出达到长度上限'],
    ['empty completion from model', 'The model returned no search expansion', '模型未返回搜索扩展内容'],
    ['model returned non-JSON text', 'The model returned an invalid response format', '模型返回格式不符合要求'],
    ['Expecting value: line 1 column 1', 'The model returned an invalid response format', '模型返回格式不符合要求'],
    ['missing english_query', 'The model returned an invalid response format', '模型返回格式不符合要求'],
    ['connection refused', 'Smart expansion is unavailable', '智能扩展暂不可用'],
    ['', 'Smart expansion is unavailable', '智能扩展暂不可用'],
    // The first matching row wins.
    ['HTTP 429 after timeout', 'API rate limit reached', 'API 请求受限'],
    ['HTTP 500 timeout', 'Smart expansion timed out', '智能扩展请求超时'],
  ])('%j', (warning, english, chinese) => {
    expect(llmErrorText(warning, false)).toBe(`${english}. Showing local search results.`);
    expect(llmErrorText(warning, true)).toBe(`${chinese}，已使用本地搜索结果。`);
  });
});
