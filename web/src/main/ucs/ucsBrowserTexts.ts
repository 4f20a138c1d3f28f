// The UCS browser's own texts.
import type { Lang } from '../../desktopShell';

const en = {
  search: 'Search UCS categories',
  counting: 'Counting',
  subcategories: (n: number) => `${n} subcategories`,
  noSounds: 'No audio files in this subcategory',
  unavailable: 'UCS catalog is unavailable.',
  retry: 'Retry',
  loading: 'Loading UCS catalog…',
  noMatch: 'No matching UCS categories.',
  openCategory: (label: string) => `Search all of ${label}`,
};

const zh: typeof en = {
  search: '搜索 UCS 分类',
  counting: '正在统计',
  subcategories: (n: number) => `${n} 个小分类`,
  noSounds: '此小分类没有音频',
  unavailable: 'UCS 分类暂不可用。',
  retry: '重试',
  loading: '正在加载 UCS 分类…',
  noMatch: '没有匹配的 UCS 分类。',
  openCategory: (label: string) => `搜索全部「${label}」`,
};

export const ucsBrowserTexts = (lang: Lang) => (lang === 'zh' ? zh : en);
