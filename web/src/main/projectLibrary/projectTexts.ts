// The project library's own texts in both languages (the shared ones live in the dictionary).

const texts = {
  openProject: ['Open project', '打开项目'],
  folderName: ['Folder name', '文件夹名称'],
  closeProjectMenu: ['Close project menu', '关闭项目菜单'],
  closeFolderMenu: ['Close project folder menu', '关闭项目文件夹菜单'],
  projectOpened: ['Project opened in REAPER.', '已在 REAPER 中打开工程。'],
  openFailed: ['Failed to open project.', '无法打开工程。'],
  previewExported: ['Project preview exported.', '工程预览已导出。'],
  previewExportedLoading: ['Preview exported. Loading…', '预览已导出，正在加载…'],
  previewLoaded: ['Project preview loaded.', '工程预览已加载。'],
  previewNotVisible: [
    'Preview export finished, but the preview file is not visible yet. Refresh shortly.',
    '预览导出已完成，但暂时读不到预览文件，请稍后刷新。',
  ],
  exportFailed: ['Failed to export project preview.', '无法导出工程预览。'],
  selectRangeFirst: ['Select a waveform range first.', '请先选择波形范围。'],
  loadedToTab: ['Selection loaded into a new REAPER tab.', '选区已加载到新标签页。'],
  loadToTabFailed: ['Failed to load selection to new tab.', '无法将选区加载到新标签页。'],
  dragFailed: ['Could not drag the selected project audio clip.', '无法拖拽所选工程音频片段。'],
  spottedSelection: ['Spotted the {d}s selection to REAPER.', '已将 {d} 秒片段定位到 REAPER。'],
  spottedFull: ['Spotted the full project preview audio to REAPER.', '已将整条工程预览音频定位到 REAPER。'],
  spotFailed: ['Could not spot the selected project audio clip to REAPER.', '无法将所选工程音频片段定位到 REAPER。'],
  createFolderFailed: ['Failed to create project folder.', '无法创建项目文件夹。'],
  renameFolderFailed: ['Failed to rename project folder.', '无法重命名项目文件夹。'],
  deleteFolderFailed: ['Failed to delete project folder.', '无法删除项目文件夹。'],
  moveFailed: ['Failed to move project.', '无法移动项目。'],
  closeFilter: ['Close filter', '关闭筛选'],
} as const;

export type ProjectTextKey = keyof typeof texts;

export function projectText(lang: string, key: ProjectTextKey, values: Record<string, string> = {}): string {
  const [en, zh] = texts[key];
  const template: string = lang === 'zh' ? zh : en;
  return template.replace(/\{(\w+)\}/g, (whole, name: string) => values[name] ?? whole);
}

/** The error's own message, else the fallback. */
export const errorText = (error: unknown, fallback: string): string => (error instanceof Error && error.message.trim() ? error.message : fallback);
