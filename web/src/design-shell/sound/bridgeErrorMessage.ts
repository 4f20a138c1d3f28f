// What the user reads when REAPER Bridge refuses a request: the sidecar's text in English, a
// Chinese sentence for each known failure in Chinese.

function versionAfter(message: string, phrase: string): string | null {
  const at = message.toLowerCase().indexOf(phrase);
  if (at < 0) return null;
  return /^\s+(\d+(?:\.\d+)*)/.exec(message.slice(at + phrase.length))?.[1] ?? null;
}

export function bridgeErrorMessage(error: unknown, language: string, fallback: string): string {
  const message = error instanceof Error ? error.message.trim() : '';
  if (message === '') return fallback;
  if (language !== 'zh') return message;
  const text = message.toLowerCase();
  const has = (...parts: string[]): boolean => parts.every((part) => text.includes(part));

  if (has('bridge update required')) return 'REAPER Bridge 需要更新，请在设置中一键更新，然后重启 REAPER。';
  if (has('bridge was updated', 'restart reaper')) return 'REAPER Bridge 已更新，请重启 REAPER 后再试。';
  if (has('bridge installation is incomplete or modified')) return 'REAPER Bridge 安装不完整，请在设置中点击“修复 Bridge”，然后重启 REAPER。';
  if (has('required version is', 'restart quillarby bridge')) {
    const required = versionAfter(message, 'required version is');
    if (has('version could not be verified')) {
      return `无法确认 REAPER Bridge 版本${required ? `（需要 ${required}）` : ''}，请重新部署，并在 REAPER 中停止后重新运行 Quillarby Bridge。`;
    }
    const current = versionAfter(message, 'version is');
    return `REAPER 中运行的 Bridge 版本过旧${required && current ? `（当前 ${current}，需要 ${required}）` : ''}，请停止并重新运行 Quillarby Bridge 后再导入。`;
  }
  if (has('watcher is stopped') || has('watcher stopped')) return 'REAPER 桥接未运行，请先在 REAPER 中启动 Quillarby Bridge 后重试。';
  if (has('busy') || has('pending content')) return 'REAPER 正在处理其他任务，请稍后重试。';
  if (has('timed out')) return '等待 REAPER 响应超时，请确认 Quillarby Bridge 正在运行后重试。';
  if (has('no reaper time selection') || has('no time selection')) return '请先在 REAPER 中设置 Time Selection，再导出预览。';
  if (has('bridge files were not found') || has('bridge is not running')) return '未找到 REAPER 桥接，请先完成部署并在 REAPER 中启动它。';
  return `导入 REAPER 失败：${message}`;
}
