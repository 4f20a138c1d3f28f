// The AI provider presets, and which of them a stored base URL belongs to (run once when the
// panel loads; editing the URL later keeps the chosen preset).
export type LlmProviderId = 'deepseek' | 'openai' | 'anthropic' | 'ollama' | 'custom';

export interface LlmProviderPreset {
  id: LlmProviderId;
  label: string;
  apiBase: string;
  model: string;
}

export const llmProviderPresets: readonly LlmProviderPreset[] = [
  { id: 'deepseek', label: 'DeepSeek', apiBase: 'https://api.deepseek.com/v1', model: 'deepseek-chat' },
  { id: 'openai', label: 'OpenAI', apiBase: 'https://api.openai.com/v1', model: 'gpt-4.1-mini' },
  { id: 'anthropic', label: 'Claude', apiBase: 'https://api.anthropic.com/v1', model: 'claude-sonnet-4-5' },
  { id: 'ollama', label: 'Ollama (local)', apiBase: 'http://localhost:11434/v1', model: 'qwen3' },
  { id: 'custom', label: 'Custom', apiBase: '', model: '' },
];

export function guessLlmProvider(apiBase: string): LlmProviderId {
  const url = apiBase.toLowerCase();
  if (url.includes('deepseek')) return 'deepseek';
  if (url.includes('api.openai.com')) return 'openai';
  if (url.includes('anthropic')) return 'anthropic';
  if (url.includes('localhost:11434') || url.includes('127.0.0.1:11434')) return 'ollama';
  return 'custom';
}
