import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { i18nDictionary, type MessageKey } from './i18nDictionary';
import { listenPageEvent, pageEvents } from './pageEvents';
import { readLocalStorage, writeLocalStorage } from './webStorage';

export type Lang = 'en' | 'zh';

/** Shared by every page of the origin; holds "en" or "zh". */
export const langStorageKey = 'quillarby.designShell.lang';

export interface SetLangOptions {
  /** false: change this page only, as a preview; the stored language stays. */
  persist?: boolean;
}

export interface LangContextValue {
  lang: Lang;
  /** The key's text in the current language, else in English, else the key itself. */
  t: (key: MessageKey | (string & {})) => string;
  setLang: (lang: Lang, options?: SetLangOptions) => void;
}

export function isLang(value: unknown): value is Lang {
  return value === 'en' || value === 'zh';
}

export function readStoredLang(): Lang {
  const stored = readLocalStorage(langStorageKey);
  return isLang(stored) ? stored : 'en';
}

type MessageTables = Readonly<Record<Lang, Readonly<Record<string, string>>>>;

function entry(table: Readonly<Record<string, string>>, key: string): string | undefined {
  return Object.hasOwn(table, key) ? table[key] : undefined;
}

/** Looks a key up in the language's table, then in English, then gives the key itself. */
export function lookupMessage(tables: MessageTables, lang: Lang, key: string): string {
  return entry(tables[lang], key) ?? entry(tables.en, key) ?? key;
}

export function translate(lang: Lang, key: string): string {
  return lookupMessage(i18nDictionary, lang, key);
}

const defaultValue: LangContextValue = {
  lang: 'en',
  t: (key) => translate('en', key),
  setLang: () => {},
};

const LangContext = createContext<LangContextValue | null>(null);

export function LanguageProvider({ children }: { children: ReactNode }) {
  const [lang, setLangState] = useState<Lang>(readStoredLang);

  const setLang = useCallback((next: Lang, options?: SetLangOptions) => {
    if (!isLang(next)) return;
    setLangState(next);
    if (options?.persist !== false) writeLocalStorage(langStorageKey, next);
  }, []);

  useEffect(() => {
    return listenPageEvent(pageEvents.setLang, ({ lang: requested }) => {
      if (isLang(requested)) setLang(requested);
    });
  }, [setLang]);

  // A language stored by another window of the origin (the main window's preferences) reaches
  // this one at once, as the storage event tells of it; this page's own previews stay unstored.
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === langStorageKey || event.key === null) setLangState(readStoredLang());
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);

  const value = useMemo<LangContextValue>(() => ({ lang, t: (key) => translate(lang, key), setLang }), [lang, setLang]);
  return <LangContext.Provider value={value}>{children}</LangContext.Provider>;
}

/** The page's language, translate function and setter; a fixed English default outside a provider. */
export function useLang(): LangContextValue {
  return useContext(LangContext) ?? defaultValue;
}
