// Which AI provider preset a stored base URL belongs to; run once when the panel loads.
export type LlmProviderId = 'deepseek' | 'openai' | 'anthropic' | 'ollama' | 'custom';

export function guessLlmProvider(apiBase: string): LlmProviderId {
  const url = apiBase.toLowerCase();
  if (url.includes('deepseek')) return 'deepseek';
  if (url.includes('api.openai.com')) return 'openai';
  if (url.includes('anthropic')) return 'anthropic';
  if (url.includes('localhost:11434') || url.includes('127.0.0.1:11434')) return 'ollama';
  return 'custom';
}
