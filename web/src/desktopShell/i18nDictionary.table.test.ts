import { describe, expect, it } from 'vitest';
import dictionary from './i18nDictionary.fixture.json';
import { i18nDictionary } from './i18nDictionary';

// The dictionary's keys by area, in dictionary order, and the texts that are fixed for the pages.
const keys = dictionary.areas.flatMap((area) => area.keys);

describe('dictionary table', () => {
  it.each(['en', 'zh'] as const)('%s holds exactly the keys, in dictionary order', (lang) => {
    expect(Object.keys(i18nDictionary[lang])).toEqual(keys);
  });

  it.each(Object.entries(dictionary.texts))('%s has its fixed texts', (key, texts) => {
    const lookup = (lang: 'en' | 'zh') => (i18nDictionary[lang] as Readonly<Record<string, string>>)[key];
    expect({ en: lookup('en'), zh: lookup('zh') }).toEqual(texts);
  });
});
