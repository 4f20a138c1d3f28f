// The text shown when a find-similar search fails: in Chinese the sidecar's known codes have their
// own wording; otherwise the error's own message, else a fixed fallback.
import { ApiError } from '../../../desktopShell/sidecarErrors';

const chineseTexts: Readonly<Record<string, string>> = {
  SIMILAR_SEARCH_FAILED: '查找相似失败，请重试。',
  DAW_UNAVAILABLE: 'REAPER Bridge 未连接，请先启动 Bridge。',
  BRIDGE_CAPABILITY_MISSING: '请在设置中更新 REAPER Bridge，然后重新加载 Bridge。',
  NO_AUDIO_SELECTION: '请在 REAPER 中选中一个音频 Item。',
  MULTIPLE_AUDIO_SELECTIONS: '请只选中一个 REAPER 音频 Item。',
  UNSUPPORTED_AUDIO_SELECTION: '无法读取该片段的原始音频，请检查源文件格式和音频范围。',
  SOURCE_UNAVAILABLE: '选中音频的源文件无法读取。',
  SELECTION_CHANGED: 'DAW 选中音频发生变化，请重新搜索。',
  INVALID_AUDIO_SELECTION: 'REAPER 返回的音频信息无效，请更新 Bridge 后重试。',
  AUDIO_SELECTION_TOO_LONG: '请选择时长不超过 120 秒的音频 Item。',
  AUDIO_PREPARE_TIMEOUT: '读取 DAW 音频超时，请重试。',
  EMPTY_SEARCH_SCOPE: '请至少选择一个数据库。',
  DAW_SEARCH_BUSY: '上一次 DAW 相似搜索仍在处理，请稍后重试。',
};

export function findSimilarErrorMessage(error: unknown, language: string): string {
  const zh = language === 'zh';
  if (zh && error instanceof ApiError && Object.hasOwn(chineseTexts, error.code)) return chineseTexts[error.code] as string;
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return zh ? '查找相似失败。' : 'Find similar failed.';
}
