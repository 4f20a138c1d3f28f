import { describe, expect, it } from 'vitest';
import { bridgeErrorMessage } from './bridgeErrorMessage';

const zh = (message: string) => bridgeErrorMessage(new Error(message), 'zh', 'fallback');

describe('bridgeErrorMessage', () => {
  it.each<[string, string]>([
    ['Bridge update required.', 'REAPER Bridge 需要更新，请在设置中一键更新，然后重启 REAPER。'],
    ['The bridge was updated; restart REAPER.', 'REAPER Bridge 已更新，请重启 REAPER 后再试。'],
    ['Bridge installation is incomplete or modified', 'REAPER Bridge 安装不完整，请在设置中点击“修复 Bridge”，然后重启 REAPER。'],
    [
      'Running Bridge version is 1.2.0, required version is 1.3.0. Restart Quillarby Bridge.',
      'REAPER 中运行的 Bridge 版本过旧（当前 1.2.0，需要 1.3.0），请停止并重新运行 Quillarby Bridge 后再导入。',
    ],
    ['Required version is unknown; restart Quillarby Bridge', 'REAPER 中运行的 Bridge 版本过旧，请停止并重新运行 Quillarby Bridge 后再导入。'],
    [
      'Bridge version could not be verified. Required version is 2.0. Restart Quillarby Bridge.',
      '无法确认 REAPER Bridge 版本（需要 2.0），请重新部署，并在 REAPER 中停止后重新运行 Quillarby Bridge。',
    ],
    ['Watcher stopped', 'REAPER 桥接未运行，请先在 REAPER 中启动 Quillarby Bridge 后重试。'],
    ['REAPER is busy', 'REAPER 正在处理其他任务，请稍后重试。'],
    ['Request timed out', '等待 REAPER 响应超时，请确认 Quillarby Bridge 正在运行后重试。'],
    ['No REAPER time selection', '请先在 REAPER 中设置 Time Selection，再导出预览。'],
    ['Bridge is not running', '未找到 REAPER 桥接，请先完成部署并在 REAPER 中启动它。'],
    ['  Disk full  ', '导入 REAPER 失败：Disk full'],
  ])('zh: %s', (message, expected) => expect(zh(message)).toBe(expected));

  it.each<[unknown, string, string]>([
    [new Error('  Bridge update required '), 'en', 'Bridge update required'],
    [new Error('   '), 'zh', 'fallback'],
    ['Bridge update required', 'zh', 'fallback'],
    [null, 'en', 'fallback'],
  ])('%o in %s', (error, language, expected) => expect(bridgeErrorMessage(error, language, 'fallback')).toBe(expected));
});
