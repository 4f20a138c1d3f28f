export { hostBridge, isDesktopHost } from './hostBridge';
export type { QuillarbyHostBridge } from './hostBridge';
export { i18nDictionary, type MessageKey } from './i18nDictionary';
export { isLang, langStorageKey, LanguageProvider, useLang, type Lang, type LangContextValue, type SetLangOptions } from './LanguageProvider';
export { readLocalStorage, writeLocalStorage } from './webStorage';
