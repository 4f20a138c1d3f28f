// The editor's own words, in English and Chinese.
export type CompositionLanguage = 'en' | 'zh';

const texts = {
  candidateSummary: ['Sound candidates are ready. Use the arrow buttons to replace the selected sound.', '声音候选已准备好，可使用左右按钮快速替换。'],
  layeredSummary: ['sound layers are composed. Use the arrow buttons to replace a layer.', '层声音已完成合成，可使用左右按钮替换每一层。'],
  sequenceSummary: ['sounds are arranged in sequence. Use the arrow buttons to replace a sound.', '条声音已完成顺序编排，可使用左右按钮快速替换。'],
  emptySummary: ['Search completed. No usable candidates yet; add a detail to continue searching.', '已完成检索；暂未找到可用候选，可补充描述后继续查找。'],
  playAll: ['Play all', '播放全部'],
  stop: ['Stop', '停止'],
  send: ['Import to REAPER', '导入到 REAPER'],
  candidates: ['Sound candidates', '候选声音'],
  play: ['Play', '播放'],
  mute: ['Mute', '静音'],
  unmute: ['Unmute', '取消静音'],
  peakBadge: ['Peak ≤ -1 dBFS', '峰值 ≤ -1 dBFS'],
  layersWord: ['layers', '层'],
  lanesWord: ['lanes', '轨道'],
  promptTitle: ['Refine this sound', '为这个声音补充要求'],
  promptPlaceholder: ['e.g. shorter and brighter, less low end, no ambience', '例如：更短、更清脆，减少低频，不要环境底噪'],
  close: ['Close', '关闭'],
  cancel: ['Cancel', '取消'],
  findAgain: ['Find again', '重新查找'],
  mixFailed: ['Could not build a safe mix. Please try again.', '无法生成安全混音，请重试。'],
  revisionFailed: ['Could not change the sound revision. Please try again.', '无法切换声音版本，请重试。'],
  replaceFailed: ['Could not replace the sound. Please try again.', '声音替换失败，请重试。'],
  timingFailed: ['Could not save the sound position or length. Please try again.', '无法保存声音的位置或长度，请重试。'],
  sendFailed: ['Could not send the sequence to REAPER.', '发送到 REAPER 失败。'],
  previewFailed: ['This audio file is unavailable. Refine the sound to find it again.', '音频文件不可用，请重新查找这个声音。'],
  timelineHeading: ['Timeline trim', '时间轴裁边'],
  moveHandle: ['Drag to move', '拖动调整位置'],
  trimStartHandle: ['Drag the left edge to trim the source start', '拖动左边缘裁剪素材起点'],
  trimEndHandle: ['Drag the right edge to trim the source end', '拖动右边缘裁剪素材终点'],
  timelineHelp: [
    'Drag either edge to trim the current contiguous source without stretching it. Drag to move; use arrow keys for fine adjustment.',
    '拖动左右边缘只裁剪当前连续素材，不会拉伸音频；拖动声音改变位置，方向键可精细调整。',
  ],
  previousCandidate: ['Previous candidate sound', '上一候选声音'],
  nextCandidate: ['Next candidate sound', '下一候选声音'],
  bandLow: ['Low', '低频'],
  bandMid: ['Mid', '中频'],
  bandHigh: ['High', '高频'],
  bandBroadband: ['Broadband', '宽频'],
  zoomTitle: ['Alt/Ctrl + wheel zoom · configurable in Preferences', 'Alt/Ctrl + 滚轮缩放 · 快捷键可在偏好设置修改'],
  zoomLabel: ['Use the conversation timeline zoom shortcuts configured in Preferences.', '使用偏好设置中的对话时间轴缩放快捷键调整视图。'],
  clipRole: ['audio layer', '音频层'],
} as const;

export type CompositionTextKey = keyof typeof texts;

export const compositionText = (key: CompositionTextKey, lang: CompositionLanguage): string => texts[key][lang === 'zh' ? 1 : 0];

/** "Layer 2, Door, impact" / "第 2 层，Door，impact". */
export const layerLabel = (n: number, name: string, role: string, lang: CompositionLanguage): string =>
  lang === 'zh' ? `第 ${n} 层，${name}，${role}` : `Layer ${n}, ${name}, ${role}`;

const bandKeys: Record<string, CompositionTextKey> = { low: 'bandLow', mid: 'bandMid', high: 'bandHigh', broadband: 'bandBroadband' };

/** The role, with the band after " · " when the clip asks for one. */
export function roleLabel(role: string, bandIntent: string | undefined, lang: CompositionLanguage): string {
  const band = bandIntent === undefined || bandIntent === 'auto' ? undefined : bandKeys[bandIntent];
  return band === undefined ? role : `${role} · ${compositionText(band, lang)}`;
}
