import { describe, expect, it } from 'vitest';
import { stepDetail, stepEntryDelayMs, stepStatusKind, stepStatusText, stepTitle } from './stepLabels';

describe('step labels', () => {
  it.each([
    ['CANCELED', 'en', 'Cancelled', 'cancelled'],
    ['cancelled', 'zh', '已取消', 'cancelled'],
    ['no_results', 'en', 'Needs input', 'needsInput'],
    ['needs_clarification', 'zh', '等待补充', 'needsInput'],
    ['running', 'zh', '进行中', 'running'],
    ['completed', 'zh', '已完成', 'completed'],
    ['failed', 'zh', '失败', 'failed'],
    ['running', 'en', 'running', 'running'],
    ['queued', 'zh', 'queued', 'other'],
  ] as const)('status %s in %s reads %s', (status, lang, text, kind) => {
    expect(stepStatusText(status, lang)).toBe(text);
    expect(stepStatusKind(status)).toBe(kind);
  });

  it('titles a known kind in Chinese and falls back to the title, then a default', () => {
    expect(stepTitle({ kind: 'sound-search', title: 'Search' }, 'zh')).toBe('检索声音库');
    expect(stepTitle({ kind: 'sound-search', title: 'Search' }, 'en')).toBe('Search');
    expect(stepTitle({ kind: 'unknown' }, 'zh')).toBe('处理中');
    expect(stepTitle({}, 'en')).toBe('Working');
  });

  it('fills a missing detail with the Chinese default only', () => {
    expect(stepDetail({ kind: 'peak_safety' }, 'zh')).toBe('预览与导出会将整体峰值限制在 −1 dBFS。');
    expect(stepDetail({ kind: 'peak_safety' }, 'en')).toBe('');
    expect(stepDetail({ kind: 'peak_safety', detail: 'own' }, 'zh')).toBe('own');
  });

  it('delays each step 45 ms more, at most 270 ms', () => {
    expect([0, 1, 6, 7, 20].map(stepEntryDelayMs)).toEqual([0, 45, 270, 270, 270]);
  });
});
