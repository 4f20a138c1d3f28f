// The plug-in browser's texts in both languages.
import type { UiLanguage } from './pluginCategories';

export interface TextPair {
  en: string;
  zh: string;
}

export const pick = (lang: UiLanguage, pair: TextPair): string => pair[lang];

export const fill = (text: string, values: Record<string, string | number>): string =>
  text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in values ? String(values[name]) : whole));

export const browserTexts = {
  panel: { en: 'Plugin manager', zh: '插件管理' },
  searchLabel: { en: 'Search plugins', zh: '搜索插件' },
  searchPlaceholder: { en: 'Search plugins, creators…', zh: '搜索插件、厂商…' },
  clearSearch: { en: 'Clear search', zh: '清除搜索' },
  hiddenLabel: { en: 'Hidden plugins', zh: '已隐藏插件' },
  hiddenTitle: { en: 'View hidden plugins', zh: '查看已隐藏插件' },
  captureMissingLabel: { en: 'Capture missing', zh: '生成缺失截图' },
  captureMissingTitle: { en: 'Scan for new plugins and capture missing screenshots', zh: '扫描新增插件并生成缺失截图' },
  updateScreenshots: { en: 'Update screenshots · {count}', zh: '更新过期截图 · {count}' },
  dismissNotice: { en: 'Dismiss', zh: '关闭提示' },
  scopes: {
    all: { en: 'All', zh: '全部' },
    favorites: { en: 'Favorites', zh: '收藏' },
    recent: { en: 'Recent', zh: '最近使用' },
  },
  filters: { en: 'Filters', zh: '筛选' },
  gridView: { en: 'Grid view', zh: '网格视图' },
  listView: { en: 'List view', zh: '列表视图' },
  scan: { en: 'Scan plugins', zh: '扫描插件' },
  scanning: { en: 'Scanning installed plugins, then verifying and capturing missing screenshots…', zh: '正在扫描已安装插件，完成后将核验并生成缺失截图…' },
  newPlugins: { en: '{count} new plugins added', zh: '已添加 {count} 个新插件' },
  dismissNew: { en: 'Dismiss new plugins', zh: '关闭新插件提示' },
  missing: { en: '{count} plugins are missing screenshots', zh: '还有 {count} 个插件缺少截图' },
  captureMissing: { en: 'Capture screenshots', zh: '补全截图' },
  dismissMissing: { en: 'Dismiss missing screenshots', zh: '关闭缺少截图提示' },
  count: { en: '{count} plugins', zh: '{count} 个插件' },
  randomLabel: { en: 'Load a random plugin', zh: '随机载入插件' },
  randomTitle: { en: 'Load a random plugin from the current results', zh: '从当前筛选结果随机载入一个插件' },
  clearFilters: { en: 'Clear filters', zh: '清除筛选' },
  library: { en: 'Plugin library', zh: '插件列表' },
  loading: { en: 'Loading plugins…', zh: '正在读取插件…' },
  noHidden: { en: 'No hidden plugins', zh: '没有隐藏的插件' },
  noHiddenHint: { en: 'Hidden plugins appear here and can be restored anytime.', zh: '隐藏的插件会显示在这里，可随时恢复。' },
  noMatch: { en: 'No matching plugins', zh: '没有匹配的插件' },
  noMatchHint: { en: 'Adjust your search or filters.', zh: '调整搜索或筛选条件。' },
  emptyTitle: { en: 'Build your plugin library', zh: '开始建立你的插件库' },
  emptyHint: { en: 'Connect REAPER and scan installed plugins.', zh: '连接 REAPER，扫描本机已安装的插件。' },
  allPlugins: { en: 'All plugins', zh: '全部插件' },
  backToTop: { en: 'Back to top', zh: '返回顶部' },
  backToTopLabel: { en: 'Back to top and show filters', zh: '返回顶部展开筛选' },
  noCapturable: { en: 'No plugins found to capture', zh: '未发现可采集的插件' },
  screenshotUpdated: { en: 'Screenshot updated', zh: '截图已更新' },
  recapturing: { en: 'Recapturing in the connected DAW…', zh: '正在通过已连接的 DAW 重新截图…' },
  recaptureTransport: { en: 'The screenshot service connection was interrupted. Please try again shortly.', zh: '截图服务连接中断，请稍后重试。' },
  recaptureFailed: { en: 'The screenshot could not be refreshed. Please try again shortly.', zh: '重新截图未完成，请稍后重试。' },
  noImport: { en: 'No plugin imported. Drop onto a track or item in the connected REAPER.', zh: '未导入插件，请拖到已连接 REAPER 的轨道或 Item 上。' },
};

export const cardTexts = {
  pictureTitle: { en: 'Double-click to import into REAPER; drag to add to the chain', zh: '双击导入 REAPER，拖动添加到效果链' },
  pictureLabel: { en: 'Double-click to import {name}', zh: '双击导入 {name}' },
  hide: { en: 'Hide {name}', zh: '隐藏 {name}' },
  restore: { en: 'Restore {name}', zh: '恢复显示 {name}' },
  hideTitle: { en: 'Hide plugin', zh: '隐藏插件' },
  restoreTitle: { en: 'Restore plugin', zh: '恢复显示' },
  outdated: { en: 'Outdated', zh: '已过期' },
  outdatedLabel: { en: 'Screenshot outdated', zh: '截图已过期' },
  outdatedTitle: { en: 'The plugin file has changed. View screenshot status.', zh: '插件文件已变化，点击查看截图状态' },
  preview: { en: 'Preview {name}', zh: '放大查看 {name}' },
  addScreenshot: { en: 'Add screenshot for {name}', zh: '为 {name} 添加截图' },
  previewTitle: { en: 'Preview and manage screenshot', zh: '界面预览与截图管理' },
  favorite: { en: 'Favorite {name}', zh: '收藏 {name}' },
  unfavorite: { en: 'Unfavorite {name}', zh: '取消收藏 {name}' },
  addToChain: { en: 'Add {name} to chain', zh: '将 {name} 添加到效果链' },
  addToChainTitle: { en: 'Add to chain', zh: '添加到效果链' },
  unknownCreator: { en: 'Unknown creator', zh: '未知厂商' },
};

export const captureTexts = {
  busy: { en: 'Capturing screenshots', zh: '正在采集截图' },
  interrupted: { en: 'Capture interrupted', zh: '截图采集已中断' },
  stopped: { en: 'Capture stopped', zh: '截图采集已停止' },
  finished: { en: 'Capture finished', zh: '截图采集已结束' },
  stop: { en: 'Stop', zh: '停止' },
  resume: { en: 'Resume capture', zh: '继续采集' },
  dismiss: { en: 'Dismiss capture progress', zh: '关闭采集进度' },
};

export const folderTexts = {
  button: { en: 'Plugin folders', zh: '插件文件夹' },
  buttonTitle: { en: 'Plugin folders: {folder}', zh: '插件文件夹：{folder}' },
  newFolder: { en: 'New Folder', zh: '新建文件夹' },
  unfiled: { en: 'Unfiled', zh: '未分类' },
  rename: { en: 'Rename {name}', zh: '重命名 {name}' },
  remove: { en: 'Delete {name}', zh: '删除 {name}' },
  nameLabel: { en: 'Folder name', zh: '文件夹名称' },
  confirmDelete: {
    en: 'Delete folder “{name}”? Its plugins become unfiled. Plugins and screenshots are kept.',
    zh: '删除文件夹“{name}”？插件将归入未分类，插件和截图会保留。',
  },
  saveFailed: { en: 'Could not save folders. Check local storage and try again.', zh: '文件夹未能保存，请检查本机存储空间后重试。' },
  moveTo: { en: 'Move to folder', zh: '移入文件夹' },
  removeFromFolder: { en: 'Remove from folder', zh: '移出文件夹' },
  newAndMove: { en: 'New folder and move here', zh: '新建文件夹并移入' },
  closeMenu: { en: 'Close plugin menu', zh: '关闭插件菜单' },
};

export const chipTexts = {
  toggle: { en: 'Toggle filter {name}', zh: '切换筛选 {name}' },
  toggleFolder: { en: 'Toggle folder filter {name}', zh: '切换文件夹筛选 {name}' },
  remove: { en: 'Remove filter {name}', zh: '移除筛选 {name}' },
  removeFolder: { en: 'Remove folder filter {name}', zh: '移除文件夹筛选 {name}' },
  removeTitle: { en: 'Remove filter', zh: '移除筛选' },
  group: { en: 'Single-selection filter group', zh: '单选筛选组' },
  groupTitle: { en: 'Select one; drag to reorder, use the right button to ungroup', zh: '组内单选；拖动调整位置，点击右侧按钮取消分组' },
  ungroup: { en: 'Ungroup filters', zh: '取消分组' },
  ungroupTitle: { en: 'Ungroup and keep filters', zh: '取消分组，保留词条' },
};

export const chainTexts = {
  title: { en: 'Effect chain', zh: '添加效果链' },
  label: { en: 'Effect chain', zh: '效果链' },
  list: { en: 'Scrollable effect chain', zh: '效果链，可横向滚动' },
  clear: { en: 'Clear', zh: 'Clear' },
  import: { en: 'Import', zh: '导入' },
  unavailable: { en: 'Unavailable plugin', zh: '不可用插件' },
  remove: { en: 'Remove {position}', zh: '移除 {position}' },
  empty: { en: 'Drop plugins here', zh: '拖入插件' },
};

export const dialogTexts = {
  title: { en: 'Import effect chain', zh: '导入效果链' },
  unsaved: { en: 'Unsaved project', zh: '未保存工程' },
  note: { en: 'Imports in chain order, with one undo in REAPER.', zh: '按效果链顺序导入，可在 REAPER 一次撤销。' },
  reading: { en: 'Reading import target…', zh: '正在读取导入目标…' },
  inserted: { en: 'Inserted', zh: '已导入' },
  notInserted: { en: 'Not inserted', zh: '未导入' },
  close: { en: 'Close', zh: '关闭' },
  confirmAgain: { en: 'Confirm target again', zh: '重新确认目标' },
  importing: { en: 'Importing…', zh: '正在导入…' },
  check: { en: 'Check this import', zh: '查询本次结果' },
  importCount: { en: 'Import {count} plugins', zh: '导入 {count} 个插件' },
};
