// What spots and drags of the sound library report, in the page's language.

const zh = (lang: string) => lang === 'zh';
const files = (count: number): string => (count === 1 ? 'file' : 'files');

export const spottedSoundsMessage = (lang: string, imported: number): string =>
  zh(lang) ? `已将 ${imported} 个音频定位到 REAPER 的选中轨道和播放头。` : `Spotted ${imported} audio ${files(imported)} to the selected REAPER track at the playhead.`;

export const spotSoundsFallback = (lang: string): string => (zh(lang) ? '无法定位到 REAPER 工程。' : 'Could not spot audio to the REAPER session.');

export const spottedSelectionMessage = (lang: string, seconds: number): string =>
  zh(lang) ? `已将 ${seconds.toFixed(2)} 秒片段定位到 REAPER。` : `Spotted the ${seconds.toFixed(2)}s selection to REAPER.`;

export const spotSelectionFallback = (lang: string): string => (zh(lang) ? '无法将所选音频片段定位到 REAPER。' : 'Could not spot the selected audio clip to REAPER.');

export const dragSelectionFallback = (lang: string): string => (zh(lang) ? '无法拖拽所选音频片段。' : 'Could not drag the selected audio clip.');

export const nativeDragFallback = (lang: string): string => (zh(lang) ? '无法开始原生文件拖拽。' : 'Could not start the native file drag.');
