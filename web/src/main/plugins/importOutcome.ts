// What an import's answer or failure does to the pending import, the dialog and the toasts.
import { ApiError } from '../../desktopShell';
import type { UiLanguage } from './pluginCategories';
import type { PendingPluginImport, PluginImportResult, PluginImportTarget } from './pluginTypes';

export type ToastKind = 'info' | 'success' | 'warning' | 'error';
export interface ToastMessage {
  kind: ToastKind;
  text: string;
}

export const importTexts = {
  bridgeOrTarget: (lang: UiLanguage, message: string): string =>
    /bridge|disconnected/i.test(message) || message.includes('未连接')
      ? lang === 'zh'
        ? 'REAPER Bridge 未连接或不可用，请检查连接后重试。'
        : 'REAPER Bridge is disconnected or unavailable. Check the connection and try again.'
      : lang === 'zh'
        ? '无法导入插件，请在 REAPER 中选择目标轨道或 Item 后重试。'
        : 'Cannot import the plugin. Select a target track or item in REAPER and try again.',
  partial: { en: 'Some plugins could not be imported. Check REAPER.', zh: '部分插件未能导入，请检查 REAPER。' },
  failed: {
    en: 'Plugin import failed. Check the REAPER connection and target track or item, then try again.',
    zh: '插件导入失败，请检查 REAPER 连接和目标轨道或 Item 后重试。',
  },
  unconfirmed: {
    en: 'The previous import is unconfirmed. Check its result before adding again.',
    zh: '上次导入结果尚未确认，请查询原请求，避免重复添加。',
  },
  unavailableInChain: {
    en: 'The chain contains unavailable plugins. Remove them before importing.',
    zh: '效果链包含不可用插件，请移除后再导入。',
  },
  bridgeDown: { en: 'REAPER Bridge is disconnected. Cannot import the plugin.', zh: 'REAPER Bridge 未连接，暂时无法导入插件。' },
  chainFull: { en: 'An import can contain up to 128 plugins', zh: '每次最多导入 128 个插件' },
};

export function importedInto(target: PluginImportTarget, lang: UiLanguage): string {
  const isItem = target.kind === 'item';
  const name = target.itemName || target.trackName;
  if (lang === 'zh') return `已导入到${isItem ? ' Item' : '轨道'}：${name}`;
  return `Imported into ${name}`;
}

export interface ImportAftermath {
  pending: PendingPluginImport | null;
  result: PluginImportResult | null;
  dialogError: string | null;
  clearTarget: boolean;
  openDialog: boolean;
  toast: ToastMessage | null;
  inserted: string[];
}

export function afterImportAnswer(pending: PendingPluginImport, result: PluginImportResult, withToasts: boolean, lang: UiLanguage): ImportAftermath {
  const inserted = result.items.filter((item) => item.status === 'inserted').map((item) => item.pluginId);
  const base = { pending: result.status === 'unknown' ? pending : null, result, dialogError: null, clearTarget: false, inserted };
  if (!withToasts) return { ...base, openDialog: false, toast: null };
  if (result.status === 'completed') return { ...base, openDialog: false, toast: { kind: 'success', text: importedInto(pending.target, lang) } };
  if (result.status === 'unknown') return { ...base, openDialog: true, toast: null };
  if (result.status === 'partial') return { ...base, openDialog: false, toast: { kind: 'warning', text: importTexts.partial[lang] } };
  return { ...base, openDialog: false, toast: { kind: 'error', text: importTexts.failed[lang] } };
}

export function afterImportFailure(pending: PendingPluginImport, error: unknown, withToasts: boolean, lang: UiLanguage): ImportAftermath {
  const message = error instanceof Error ? error.message : String(error);
  if (error instanceof ApiError && error.code === 'plugin_import_not_dispatched') {
    return {
      pending: null,
      result: null,
      dialogError: message,
      clearTarget: true,
      openDialog: false,
      toast: withToasts ? { kind: 'error', text: importTexts.bridgeOrTarget(lang, message) } : null,
      inserted: [],
    };
  }
  return { pending, result: null, dialogError: message, clearTarget: false, openDialog: withToasts, toast: null, inserted: [] };
}
