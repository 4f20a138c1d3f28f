// The sidebar's toasts in both languages.
import type { Lang } from '../../desktopShell';

export function soundsAddedMessage(lang: Lang, playlist: string, added: number, failed: number, onlyName: string | null): string {
  const main =
    added === 1 && onlyName !== null
      ? lang === 'zh'
        ? `已将「${onlyName}」添加到 ${playlist}。`
        : `Added "${onlyName}" to ${playlist}.`
      : lang === 'zh'
        ? `已将 ${added} 个音频文件添加到 ${playlist}。`
        : `Added ${added} audio files to ${playlist}.`;
  if (failed === 0) return main;
  return `${main} ${lang === 'zh' ? `${failed} 个文件未能添加。` : `${failed} could not be added.`}`;
}

export const movedIntoFolderMessage = (lang: Lang, label: string, folder: string): string =>
  lang === 'zh' ? `已将「${label}」移到 ${folder}。` : `Moved "${label}" to ${folder}.`;

/** The tooltip and label of the ring on a chat whose reply is being generated. */
export const generatingLabel = (lang: Lang): string => (lang === 'zh' ? '正在输出' : 'Generating');

export const dropFailedMessage = (lang: Lang): string => (lang === 'zh' ? '投放失败，未保存任何更改。' : 'Drop failed. No changes were made.');

export const sidebarFailures = {
  renameEntry: 'Failed to rename asset.',
  renameDatabase: 'Failed to rename database.',
  delete: 'Failed to delete asset.',
  pin: 'Failed to pin asset.',
  unpin: 'Failed to unpin asset.',
  createPlaylist: 'Failed to create playlist.',
  createFolder: 'Failed to create folder.',
  scanWithoutSources: 'No source folders are attached to this database.',
  scan: 'Database scan failed.',
  removeDatabase: 'Failed to remove database.',
} as const;

/** The error's own message where it brings one, else the fixed text. */
export function failureMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() ? message : fallback;
}

export const databaseImportTooltip = (importState: string): string =>
  importState.startsWith('ucs_')
    ? '正在进行 UCS 分类，完成或取消后恢复使用'
    : importState === 'paused'
      ? '导入已暂停，导入完成前暂时无法勾选'
      : '正在导入，暂时无法勾选';
