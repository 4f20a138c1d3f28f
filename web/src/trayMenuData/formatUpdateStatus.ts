// The update status as one line of text, in English or Chinese.
import { unpublishedDisplayVersion, type UpdatePhase, type UpdateStatus } from './updateStatus';

export type UpdateTextLang = 'en' | 'zh';

const phaseTexts: Record<UpdatePhase, Record<UpdateTextLang, string>> = {
  idle: { en: 'Check for updates', zh: '点击检查更新' },
  unpublished: { en: 'Beta update not released', zh: '测试版更新尚未发布' },
  checking: { en: 'Checking for updates\u2026', zh: '正在检查更新\u2026' },
  current: { en: 'You are up to date', zh: '当前已是最新版本' },
  available: { en: 'Download and install', zh: '下载安装' },
  downloading: { en: 'Downloading', zh: '正在下载' },
  installing: { en: 'Opening installer\u2026', zh: '正在打开安装包\u2026' },
  error: { en: 'Update failed. Retry', zh: '更新失败\uFF0C点击重试' },
};

export function formatUpdateStatus(status: UpdateStatus, lang: UpdateTextLang): string {
  const text = phaseTexts[status.phase][lang];
  if (status.phase === 'available' || status.phase === 'downloading') {
    const progress = status.progress === undefined ? '' : ` ${status.progress}%`;
    return `${text}\uFF08${status.version ?? ''}\uFF09${progress}`;
  }
  const version = status.phase === 'unpublished' ? unpublishedDisplayVersion : status.version;
  return version ? `${text} \u00B7 ${version}` : text;
}
