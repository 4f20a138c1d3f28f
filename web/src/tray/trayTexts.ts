// The tray page's own texts, and how its rows name items and their kinds.
import type { Lang, MessageKey } from '../desktopShell';
import type { TrayItemKind, TrayMenuItem } from '../trayMenuData';

export const trayTexts = {
  menuName: { en: 'Quillarby tray menu', zh: 'Quillarby 托盘菜单' },
  recent: { en: 'Recent', zh: '最近' },
  nothingPinned: { en: 'Nothing pinned', zh: '暂无置顶内容' },
  noRecent: { en: 'No recent items', zh: '暂无最近内容' },
  loading: { en: 'Loading\u2026', zh: '正在加载\u2026' },
  loadFailed: { en: 'Could not load items. Retry', zh: '加载失败，重试' },
  more: { en: 'More', zh: '更多' },
  openPlugins: { en: 'Open Plugins', zh: '打开插件界面' },
  exit: { en: 'Exit', zh: '退出' },
  actionFailed: { en: 'Action failed. Try again.', zh: '操作失败，请重试。' },
  chatModule: { en: 'Chat', zh: '聊天' },
} as const satisfies Record<string, Record<Lang, string>>;

const moduleKeys: Record<string, MessageKey> = {
  sound_library: 'sounds',
  project_library: 'projects',
  plugins: 'plugins',
  tools: 'tools',
};

/** The row label: the item's own label, or for a module its translated name. */
export function trayItemLabel(item: TrayMenuItem, lang: Lang, t: (key: MessageKey) => string): string {
  if (item.kind !== 'module') return item.label;
  if (item.id === 'chat') return trayTexts.chatModule[lang];
  const key = moduleKeys[item.id];
  return key ? t(key) : item.label;
}

const kindTexts: Record<TrayItemKind, Record<Lang, string>> = {
  chat: { en: 'Chat', zh: '对话' },
  playlist: { en: 'Playlist', zh: '播放列表' },
  folder: { en: 'Folder', zh: '文件夹' },
  module: { en: 'Page', zh: '页面' },
};

export const trayKindLabel = (kind: TrayItemKind, lang: Lang): string => kindTexts[kind][lang];
