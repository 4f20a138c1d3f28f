// The fixed, ordered catalogue of every command a chord or a menu can run. Order matters: the
// conflict search and the page's dispatch both take the first matching command in this order.

/** Modifier tokens in their fixed order ("Primary", "Ctrl" or "Meta", "Alt", "Shift"), then one key token. */
export type Chord = string;

/** "global" acts outside the page, "app" in every module, "module:<id>" only while that module is shown. */
export type CommandScope = 'global' | 'app' | `module:${string}`;

export interface LocalizedText {
  readonly en: string;
  readonly zh: string;
}

export interface CommandDefinition {
  readonly id: string;
  readonly title: LocalizedText;
  readonly category: LocalizedText;
  readonly scope: CommandScope;
  readonly defaultBindings: readonly Chord[];
  /** The chord also acts while focus is in an editable element. */
  readonly allowInEditable?: boolean;
  /** Auto-repeated key presses also trigger the command. */
  readonly allowRepeat?: boolean;
}

/** Command id → chords. A present entry replaces the defaults, an empty list meaning "unassigned". */
export type ShortcutOverrides = Readonly<Record<string, readonly Chord[]>>;

const categories = {
  application: { en: 'Application', zh: '应用' },
  audio: { en: 'Audio', zh: '音频' },
  chat: { en: 'Chat', zh: '聊天' },
  chatText: { en: 'Chat', zh: '对话' },
  soundLibrary: { en: 'Sound Library', zh: '声音库' },
  projectLibrary: { en: 'Project Library', zh: '项目库' },
  plugins: { en: 'Plugins', zh: '插件' },
} as const satisfies Record<string, LocalizedText>;

const definitions: readonly CommandDefinition[] = [
  { id: 'plugins.shuffle', title: { en: 'Shuffle plugin order', zh: '随机排列插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: ['Alt+Shift+KeyR'] },
  { id: 'plugins.scope.all', title: { en: 'Show all plugins', zh: '显示全部插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.scope.favorites', title: { en: 'Show favorite plugins', zh: '显示收藏插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.scope.recent', title: { en: 'Show recent plugins', zh: '显示最近使用的插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.scope.hidden', title: { en: 'Show hidden plugins', zh: '显示隐藏的插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.filters.toggle', title: { en: 'Toggle plugin filters', zh: '切换插件筛选面板' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.filters.clear', title: { en: 'Clear plugin filters', zh: '清除插件筛选' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.view.toggle', title: { en: 'Toggle plugin grid / list view', zh: '切换插件网格 / 列表视图' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.scan', title: { en: 'Scan installed plugins', zh: '扫描已安装插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.capture.missing', title: { en: 'Capture missing plugin screenshots', zh: '生成缺失的插件截图' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.capture.stale', title: { en: 'Update outdated plugin screenshots', zh: '更新过期的插件截图' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.capture.stop', title: { en: 'Stop plugin screenshot capture', zh: '停止插件截图采集' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.capture.resume', title: { en: 'Resume plugin screenshot capture', zh: '继续插件截图采集' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.import.random', title: { en: 'Load a random plugin', zh: '随机载入插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.chain.clear', title: { en: 'Clear effect chain', zh: '清空效果链' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.chain.import', title: { en: 'Import effect chain', zh: '导入效果链' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.selected.favorite', title: { en: 'Toggle favorite for selected plugin', zh: '切换所选插件收藏' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.selected.hide', title: { en: 'Hide / restore selected plugin', zh: '隐藏 / 恢复所选插件' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.selected.addToChain', title: { en: 'Add selected plugin to effect chain', zh: '将所选插件加入效果链' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'plugins.selected.import', title: { en: 'Import selected plugin into REAPER', zh: '将所选插件导入 REAPER' }, category: categories.plugins, scope: 'module:plugins', defaultBindings: [] },
  { id: 'app.window.toggleVisibility', title: { en: 'Show / hide Quillarby', zh: '显示 / 隐藏 Quillarby' }, category: categories.application, scope: 'global', defaultBindings: ['Primary+Shift+KeyR'] },
  { id: 'app.preferences.open', title: { en: 'Open Preferences', zh: '打开偏好设置' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+Comma'] },
  { id: 'app.sidebar.toggle', title: { en: 'Toggle sidebar', zh: '切换侧边栏' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.search.focus', title: { en: 'Focus search', zh: '聚焦搜索框' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+KeyF'], allowInEditable: true },
  { id: 'app.navigation.back', title: { en: 'Navigate back', zh: '后退' }, category: categories.application, scope: 'app', defaultBindings: ['Alt+ArrowLeft'] },
  { id: 'app.navigation.forward', title: { en: 'Navigate forward', zh: '前进' }, category: categories.application, scope: 'app', defaultBindings: ['Alt+ArrowRight'] },
  { id: 'app.chat.new', title: { en: 'New chat', zh: '新建聊天' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+KeyN'] },
  { id: 'app.chat.quickOpen', title: { en: 'Open Quick Chat', zh: '打开快速聊天' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.module.chat.open', title: { en: 'Open Chat', zh: '打开聊天' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+Digit1'] },
  { id: 'app.module.sounds.open', title: { en: 'Open Sounds', zh: '打开声音库' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+Digit2'] },
  { id: 'app.module.projects.open', title: { en: 'Open Projects', zh: '打开项目库' }, category: categories.application, scope: 'app', defaultBindings: ['Primary+Digit3'] },
  { id: 'app.module.plugins.open', title: { en: 'Open Plugins', zh: '打开插件界面' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.module.tools.open', title: { en: 'Open Tools', zh: '打开工具' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.inspector.toggle', title: { en: 'Toggle inspector', zh: '切换检查器' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.theme.toggle', title: { en: 'Toggle theme', zh: '切换主题' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.autoplay.toggle', title: { en: 'Toggle auto play', zh: '切换自动播放' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.feedback.open', title: { en: 'Open feedback', zh: '打开反馈' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.updates.check', title: { en: 'Check for updates', zh: '检查更新' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.sidebar.newFolder', title: { en: 'Create sidebar folder', zh: '新建侧栏文件夹' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.sidebar.newPlaylist', title: { en: 'Create playlist', zh: '新建播放列表' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'app.sidebar.newDatabase', title: { en: 'Create sound database', zh: '新建声音数据库' }, category: categories.application, scope: 'app', defaultBindings: [] },
  { id: 'chat.text.selectAll', title: { en: 'Select all conversation text', zh: '全选对话文本' }, category: categories.chatText, scope: 'module:chat', defaultBindings: ['Primary+KeyA'], allowInEditable: true, allowRepeat: true },
  { id: 'chat.response.stop', title: { en: 'Stop response', zh: '停止生成回复' }, category: categories.chat, scope: 'module:chat', defaultBindings: ['Escape'], allowInEditable: true },
  { id: 'chat.request.sendAsSound', title: { en: 'Select Sound Composition Skill', zh: '选择声音合成 Skill' }, category: categories.chat, scope: 'module:chat', defaultBindings: ['Primary+Enter'], allowInEditable: true },
  { id: 'chat.session.previous', title: { en: 'Previous chat', zh: '上一个聊天' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'chat.session.next', title: { en: 'Next chat', zh: '下一个聊天' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'chat.composition.waveform.stretchIncrease', title: { en: 'Zoom in composition timeline', zh: '放大声音合成时间轴' }, category: categories.chat, scope: 'module:chat', defaultBindings: ['Alt+WheelUp', 'Primary+WheelUp', 'Primary+Equal', 'Primary+NumpadAdd'] },
  { id: 'chat.composition.waveform.stretchDecrease', title: { en: 'Zoom out composition timeline', zh: '缩小声音合成时间轴' }, category: categories.chat, scope: 'module:chat', defaultBindings: ['Alt+WheelDown', 'Primary+WheelDown', 'Primary+Minus', 'Primary+NumpadSubtract'] },
  { id: 'chat.composition.waveform.stretchReset', title: { en: 'Reset composition timeline zoom', zh: '重置声音合成时间轴缩放' }, category: categories.chat, scope: 'module:chat', defaultBindings: ['Primary+Digit0', 'Primary+Numpad0'] },
  { id: 'chat.composition.undo', title: { en: 'Undo composition revision', zh: '撤销声音合成修订' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'chat.composition.redo', title: { en: 'Redo composition revision', zh: '重做声音合成修订' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'chat.composition.playPause', title: { en: 'Play / stop composition', zh: '播放 / 停止声音合成' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'chat.composition.send', title: { en: 'Send composition to REAPER', zh: '将声音合成发送到 REAPER' }, category: categories.chat, scope: 'module:chat', defaultBindings: [] },
  { id: 'sounds.preview.playPause', title: { en: 'Play / pause preview', zh: '播放 / 暂停预览' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Space'] },
  { id: 'sounds.preview.skipBackward', title: { en: 'Skip preview backward', zh: '预览后退' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['ArrowLeft'], allowRepeat: true },
  { id: 'sounds.preview.skipForward', title: { en: 'Skip preview forward', zh: '预览前进' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['ArrowRight'], allowRepeat: true },
  { id: 'sounds.preview.toggleLoop', title: { en: 'Toggle preview loop', zh: '切换预览循环' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.preview.toggleReverse', title: { en: 'Toggle reverse preview', zh: '切换反向预览' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.preview.toggleMono', title: { en: 'Toggle mono preview', zh: '切换单声道预览' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.waveform.stretchIncrease', title: { en: 'Increase waveform stretch', zh: '增大波形拉伸' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Alt+WheelUp', 'Primary+WheelUp'] },
  { id: 'sounds.waveform.stretchDecrease', title: { en: 'Decrease waveform stretch', zh: '减小波形拉伸' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Alt+WheelDown', 'Primary+WheelDown'] },
  { id: 'sounds.activity.previous', title: { en: 'Jump to previous audible region', zh: '跳到上一个有声区' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [], allowRepeat: true },
  { id: 'sounds.activity.next', title: { en: 'Jump to next audible region', zh: '跳到下一个有声区' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [], allowRepeat: true },
  { id: 'sounds.activity.selectHovered', title: { en: 'Select audible region under pointer', zh: '选择鼠标位置的有声区' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.activity.toggle', title: { en: 'Toggle audible regions', zh: '切换有声区显示' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.results.selectAll', title: { en: 'Select all results', zh: '选择全部结果' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Primary+KeyA'] },
  { id: 'sounds.results.shuffle', title: { en: 'Shuffle search results', zh: '随机排列搜索结果' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.folder.browse', title: { en: 'Browse containing folder', zh: '浏览所在文件夹' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Primary+Shift+KeyF'] },
  { id: 'sounds.file.reveal', title: { en: 'Show in File Explorer', zh: '在文件资源管理器中显示' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.file.rename', title: { en: 'Rename audio file', zh: '重命名音频文件' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Primary+KeyE'] },
  { id: 'sounds.playlist.remove', title: { en: 'Remove from playlist', zh: '从播放列表移除' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Backspace'] },
  { id: 'sounds.session.spot', title: { en: 'Spot to session', zh: '定位到工程' }, category: categories.audio, scope: 'app', defaultBindings: [] },
  { id: 'sounds.similar.findSelected', title: { en: 'Find similar', zh: '查找相似' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Enter'] },
  { id: 'sounds.similar.searchCurrentSource', title: { en: 'Find similar using selected source', zh: '按当前来源查找相似' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.similar.toggleSource', title: { en: 'Switch similar-search source', zh: '切换相似搜索来源' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.search.toggleLock', title: { en: 'Lock search terms', zh: '锁定搜索词' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.search.toggleSmart', title: { en: 'Toggle smart search', zh: '切换智能搜索' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.filters.clearAll', title: { en: 'Clear all sound filters', zh: '清除全部声音筛选' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.columns.toggleAutoResize', title: { en: 'Toggle automatic column widths', zh: '切换列宽自动调整' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.columns.reset', title: { en: 'Reset sound columns', zh: '重置声音列表列设置' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.tab.new', title: { en: 'New search tab', zh: '新建搜索标签' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.tab.close', title: { en: 'Close current search tab', zh: '关闭当前搜索标签' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.tab.previous', title: { en: 'Previous search tab', zh: '上一个搜索标签' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [], allowRepeat: true },
  { id: 'sounds.tab.next', title: { en: 'Next search tab', zh: '下一个搜索标签' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [], allowRepeat: true },
  { id: 'sounds.selection.previous', title: { en: 'Previous result', zh: '上一个结果' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['ArrowUp'] },
  { id: 'sounds.selection.next', title: { en: 'Next result', zh: '下一个结果' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['ArrowDown'] },
  { id: 'sounds.record.toggle', title: { en: 'Start / stop recording', zh: '开始 / 停止录音' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: ['Primary+KeyR'] },
  { id: 'sounds.record.cancel', title: { en: 'Cancel recording', zh: '取消录音' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.record.previewTake', title: { en: 'Play / stop recorded take', zh: '播放 / 停止录音片段' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.record.findSimilar', title: { en: 'Find similar from recorded take', zh: '根据录音片段查找相似' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'sounds.artwork.openSelected', title: { en: 'Open artwork for selected sound', zh: '打开所选声音图片' }, category: categories.soundLibrary, scope: 'module:sound_library', defaultBindings: [] },
  { id: 'projects.preview.playPause', title: { en: 'Play / pause preview', zh: '播放 / 暂停预览' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['Space'] },
  { id: 'projects.preview.skipBackward', title: { en: 'Skip preview backward', zh: '预览后退' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [], allowRepeat: true },
  { id: 'projects.preview.skipForward', title: { en: 'Skip preview forward', zh: '预览前进' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [], allowRepeat: true },
  { id: 'projects.preview.toggleLoop', title: { en: 'Toggle preview loop', zh: '切换预览循环' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.selection.previous', title: { en: 'Previous project', zh: '上一个项目' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['ArrowUp'], allowRepeat: true },
  { id: 'projects.selection.next', title: { en: 'Next project', zh: '下一个项目' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['ArrowDown'], allowRepeat: true },
  { id: 'projects.session.openSelected', title: { en: 'Open selected project', zh: '打开所选项目' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['Enter'] },
  { id: 'projects.selection.toggleFavorite', title: { en: 'Toggle favorite for selected project', zh: '切换所选项目收藏' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.preview.export', title: { en: 'Export selected project preview', zh: '导出所选项目预览' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.selection.loadToTab', title: { en: 'Load selection to new REAPER tab', zh: '将选区载入新的 REAPER 标签' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.view.toggle', title: { en: 'Toggle gallery / table view', zh: '切换画廊 / 表格视图' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.waveform.stretchIncrease', title: { en: 'Increase waveform stretch', zh: '增大波形拉伸' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['Alt+WheelUp', 'Primary+WheelUp'] },
  { id: 'projects.waveform.stretchDecrease', title: { en: 'Decrease waveform stretch', zh: '减小波形拉伸' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: ['Alt+WheelDown', 'Primary+WheelDown'] },
  { id: 'projects.activity.previous', title: { en: 'Jump to previous audible region', zh: '跳到上一个有声区' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [], allowRepeat: true },
  { id: 'projects.activity.next', title: { en: 'Jump to next audible region', zh: '跳到下一个有声区' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [], allowRepeat: true },
  { id: 'projects.activity.selectHovered', title: { en: 'Select audible region under pointer', zh: '选择鼠标位置的有声区' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
  { id: 'projects.activity.toggle', title: { en: 'Toggle audible regions', zh: '切换有声区显示' }, category: categories.projectLibrary, scope: 'module:project_library', defaultBindings: [] },
];

/** The registry: iterates in registry order; `byId` is the index from id to definition. */
export const commandRegistry: readonly CommandDefinition[] & { readonly byId: ReadonlyMap<string, CommandDefinition> } = Object.assign(
  definitions,
  { byId: new Map(definitions.map((definition) => [definition.id, definition])) },
);

/** Project-library commands that take their bindings from sound-library commands. */
export const commandAliases: ReadonlyMap<string, string> = new Map([
  ['projects.preview.skipBackward', 'sounds.preview.skipBackward'],
  ['projects.preview.skipForward', 'sounds.preview.skipForward'],
  ['projects.activity.previous', 'sounds.activity.previous'],
  ['projects.activity.next', 'sounds.activity.next'],
  ['projects.activity.selectHovered', 'sounds.activity.selectHovered'],
]);

/** The effective bindings of a command: its override, else its alias target's, else its defaults. */
export function resolveCommandBindings(id: string, overrides: ShortcutOverrides): readonly Chord[] {
  if (Object.hasOwn(overrides, id)) return overrides[id] ?? [];
  const target = commandAliases.get(id);
  if (target !== undefined) return resolveCommandBindings(target, overrides);
  return commandRegistry.byId.get(id)?.defaultBindings ?? [];
}

export function scopesOverlap(a: CommandScope, b: CommandScope): boolean {
  if (a === 'global' || b === 'global' || a === 'app' || b === 'app') return true;
  return a === b;
}

/** The first other command whose scope overlaps and whose effective bindings hold the chord. */
export function findBindingConflict(id: string, chord: Chord, overrides: ShortcutOverrides): CommandDefinition | null {
  const definition = commandRegistry.byId.get(id);
  if (!definition) return null;
  for (const other of commandRegistry) {
    if (other.id === id || !scopesOverlap(definition.scope, other.scope)) continue;
    if (resolveCommandBindings(other.id, overrides).includes(chord)) return other;
  }
  return null;
}
