import { describe, expect, it } from 'vitest';
import dictionary from './i18nDictionary.fixture.json';
import { i18nDictionary } from './i18nDictionary';

// The dictionary's keys by area, in dictionary order, and the texts that are fixed for the pages.
const keys = dictionary.areas.flatMap((area) => area.keys);

describe('dictionary table', () => {
  it.each(['en', 'zh'] as const)('%s holds exactly the keys, in dictionary order', (lang) => {
    expect(Object.keys(i18nDictionary[lang])).toEqual(keys);
  });

  // Some texts are fixed in one language only; the other is free.
  it.each(Object.entries(dictionary.texts as Record<string, { en?: string; zh?: string }>))('%s has its fixed texts', (key, texts) => {
    const lookup = (lang: 'en' | 'zh') => (i18nDictionary[lang] as Readonly<Record<string, string>>)[key];
    const actual = Object.fromEntries(Object.keys(texts).map((lang) => [lang, lookup(lang as 'en' | 'zh')]));
    expect(actual).toEqual(texts);
  });
});
