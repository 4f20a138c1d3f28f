import { describe, expect, it } from 'vitest';
import { guessLlmProvider, llmProviderPresets } from './guessLlmProvider';

describe('guessLlmProvider', () => {
  it.each([
    ['https://api.deepseek.com/v1', 'deepseek'],
    ['HTTPS://API.DEEPSEEK.COM/V1', 'deepseek'],
    ['https://api.openai.com/v1', 'openai'],
    ['https://api.anthropic.com/v1', 'anthropic'],
    ['http://localhost:11434/v1', 'ollama'],
    ['http://127.0.0.1:11434/v1', 'ollama'],
    ['http://127.0.0.1:8080/v1', 'custom'],
    ['http://192.168.1.5:11434/v1', 'custom'],
    ['https://llm.example.org/v1', 'custom'],
    ['', 'custom'],
  ])('%s → %s', (url, provider) => {
    expect(guessLlmProvider(url)).toBe(provider);
  });

  it('recognises every preset by its own default base URL', () => {
    for (const preset of llmProviderPresets) expect(guessLlmProvider(preset.apiBase)).toBe(preset.id);
  });
});
