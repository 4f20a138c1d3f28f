import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18nDictionary } from './i18nDictionary';
import { langStorageKey, LanguageProvider, lookupMessage, useLang, type Lang } from './LanguageProvider';

function Probe() {
  const { lang, t, setLang } = useLang();
  return (
    <div>
      <span data-testid="lang">{lang}</span>
      <span data-testid="text">{t('newChat')}</span>
      <button onClick={() => setLang('zh', { persist: false })}>preview</button>
      <button onClick={() => setLang('zh')}>apply</button>
    </div>
  );
}

const shown = () => [screen.getByTestId('lang').textContent, screen.getByTestId('text').textContent];

afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('dictionary', () => {
  it('holds the same 323 keys, in the same order, with a text in both languages', () => {
    const enKeys = Object.keys(i18nDictionary.en);
    expect(enKeys).toHaveLength(323);
    expect(Object.keys(i18nDictionary.zh)).toEqual(enKeys);
    for (const lang of ['en', 'zh'] as const) {
      for (const key of enKeys) {
        const text = (i18nDictionary[lang] as Record<string, string>)[key];
        expect(typeof text === 'string' && text.length > 0, `${lang}.${key}`).toBe(true);
        expect(text, `${lang}.${key} holds no placeholder`).not.toMatch(/\{\w+\}/);
      }
    }
    expect(enKeys.filter((key) => !/^[a-z][A-Za-z0-9]*(_[A-Za-z]+)?$/.test(key))).toEqual([]);
  });

  it.each([
    ['zh', 'both', '双语'],
    ['zh', 'onlyEnglish', 'English only'],
    ['en', 'onlyEnglish', 'English only'],
    ['zh', 'nowhere', 'nowhere'],
    ['en', 'nowhere', 'nowhere'],
    ['en', 'toString', 'toString'],
  ] as const)('in %s, %s falls back to %s', (lang, key, expected) => {
    const tables = { en: { both: 'bilingual', onlyEnglish: 'English only' }, zh: { both: '双语' } };
    expect(lookupMessage(tables, lang, key)).toBe(expected);
  });

  it('gives the texts the pages rely on', () => {
    expect(i18nDictionary.en.pBridgeWarn1 + i18nDictionary.en.pBridgeWarnBold + i18nDictionary.en.pBridgeWarn2).toBe(
      'Without the bridge running, Quillarby can browse and audition sounds but cannot send anything to REAPER. Keep the script deployed and REAPER open while you work.',
    );
    expect(i18nDictionary.zh.countPill).toBe('已显示 100 / 已索引 30,787 个 WAV 资源');
    expect(i18nDictionary.zh.soundColumn_library).toBe('音效库');
  });
});

describe('LanguageProvider', () => {
  it.each([
    [null, 'en'],
    ['zh', 'zh'],
    ['EN', 'en'],
    ['zh-CN', 'en'],
  ])('with %s stored, starts in %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem(langStorageKey, stored);
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId('lang').textContent).toBe(expected);
  });

  it('previews without storing, applies with storing, and a remount shows the stored language', () => {
    const { unmount } = render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    act(() => screen.getByText('preview').click());
    expect(shown()).toEqual(['zh', '新建对话']);
    expect(localStorage.getItem(langStorageKey)).toBeNull();
    unmount();

    const second = render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(shown()).toEqual(['en', 'New Chat']);
    act(() => screen.getByText('apply').click());
    expect(localStorage.getItem(langStorageKey)).toBe('zh');
    second.unmount();
  });

  it('follows quillarby:set-lang for en and zh only, storing the change', () => {
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    const send = (lang: unknown) => act(() => void window.dispatchEvent(new CustomEvent('quillarby:set-lang', { detail: { lang } })));
    send('zh');
    expect(shown()).toEqual(['zh', '新建对话']);
    expect(localStorage.getItem(langStorageKey)).toBe('zh');
    for (const other of ['fr', 'EN', null]) send(other);
    act(() => void window.dispatchEvent(new CustomEvent('quillarby:set-lang')));
    expect(shown()).toEqual(['zh', '新建对话']);
  });

  it('follows a language another window stores; other keys change nothing', () => {
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    // Another window of the origin stores a language: this page hears of it by the storage event.
    const storedElsewhere = (key: string, value: string) =>
      act(() => {
        localStorage.setItem(key, value);
        window.dispatchEvent(new StorageEvent('storage', { key, newValue: value }));
      });
    storedElsewhere(langStorageKey, 'zh');
    expect(shown()).toEqual(['zh', '新建对话']);
    storedElsewhere('quillarby.other', 'en');
    expect(shown()).toEqual(['zh', '新建对话']);
    storedElsewhere(langStorageKey, 'fr');
    expect(shown()).toEqual(['en', 'New Chat']);
  });

  it('reads English and still switches when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(shown()).toEqual(['en', 'New Chat']);
    act(() => screen.getByText('apply').click());
    expect(shown()).toEqual(['zh', '新建对话']);
  });

  it('outside a provider gives English and a setter that does nothing', () => {
    let captured: { lang: Lang; t: (key: string) => string; setLang: (lang: Lang) => void } | undefined;
    function Outside() {
      captured = useLang();
      return null;
    }
    render(<Outside />);
    expect(captured?.lang).toBe('en');
    expect(captured?.t('prefs')).toBe('Preferences');
    expect(captured?.t('noSuchKey')).toBe('noSuchKey');
    captured?.setLang('zh');
    expect(localStorage.getItem(langStorageKey)).toBeNull();
  });
});
