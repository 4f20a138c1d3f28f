import { describe, expect, it } from 'vitest';
import { ApiError } from '../../desktopShell';
import type { UcsJob } from '../soundLibrary/soundLibraryTypes';
import { ucsErrorText, ucsJobMessageText, ucsJobPercent, ucsJobStatusText, ucsJobTitle } from './ucsJobTexts';

const job = (fields: Partial<UcsJob>): UcsJob => ({ id: 'j1', status: 'running', ...fields });

describe('UCS job texts', () => {
  it.each([
    [job({ status: 'queued' }), 'Queued', '等待开始'],
    [job({ status: 'running' }), 'Classifying', '正在分类'],
    [job({ status: 'pausing' }), 'Pausing after the current sound', '正在暂停，等待当前音频保存'],
    [job({ status: 'paused' }), 'Paused', '已暂停'],
    [job({ status: 'cancelling' }), 'Cancelling', '正在取消'],
    [job({ status: 'cancelled' }), 'Cancelled; saved results kept', '已取消，已保存的结果保留'],
    [job({ status: 'completed', total: 0 }), 'No online sounds need UCS classification', '没有需要补齐 UCS 的在线音效'],
    [job({ status: 'completed' }), 'No online sounds need UCS classification', '没有需要补齐 UCS 的在线音效'],
    [job({ status: 'completed', total: 4 }), 'Classification complete', '分类完成'],
    [job({ status: 'failed' }), 'Job failed', '任务失败'],
    [job({ status: 'warming_up' }), 'warming_up', 'warming_up'],
    [null, 'Restoring job…', '正在恢复任务…'],
  ])('status of %j', (record, english, chinese) => {
    expect(ucsJobStatusText(record, 'en')).toBe(english);
    expect(ucsJobStatusText(record, 'zh')).toBe(chinese);
  });

  it.each([
    [job({ database_names: ['Doors', 'Rain'], database_ids: [1, 2] }), 'UCS · Doors, Rain'],
    [job({ database_ids: [3, 4] }), 'UCS · DB 3, 4'],
    [job({}), 'UCS'],
    [null, 'UCS'],
  ])('title of %j', (record, title) => {
    expect(ucsJobTitle(record)).toBe(title);
  });

  it.each([
    [job({ total: 3, processed: 1 }), 33],
    [job({ total: 3, processed: 2 }), 67],
    [job({ total: 2, processed: 5 }), 100],
    [job({ total: 2, processed: -1 }), 0],
    [job({ total: 0, processed: 0 }), null],
    [job({}), null],
  ])('percentage of %j', (record, percent) => {
    expect(ucsJobPercent(record)).toBe(percent);
  });

  it.each([
    [job({ message: 'Working' }), 'Working', 'Working'],
    [job({ message: 'Hybrid: fell back to local CLAP for 12 items.' }), 'Hybrid: fell back to local CLAP for 12 items.', '12 个音效的混合分析不可用，已回退到本地分类。'],
    [job({ status: 'cancelled', message: 'Cancelled after 2 of 5' }), '', ''],
    [job({}), '', ''],
  ])('message of %j', (record, english, chinese) => {
    expect(ucsJobMessageText(record, 'en')).toBe(english);
    expect(ucsJobMessageText(record, 'zh')).toBe(chinese);
  });

  it.each([
    [
      new ApiError({ message: 'Not Found', status: 404, code: 'not_found' }),
      'The current backend is missing the UCS classification API. Fully quit and restart the app, then try again.',
      '当前后台服务缺少 UCS 分类接口，请完全退出并重新启动应用后再试。',
    ],
    [new ApiError({ message: 'UCS job not found.', status: 404, code: 'not_found' }), 'UCS job not found.', 'UCS job not found.'],
    [new ApiError({ message: 'busy', status: 409, code: 'ucs_job_active' }), 'A UCS job is already active. Wait for it or cancel it first.', '已有 UCS 任务正在运行，请等待完成或取消该任务。'],
    [
      new ApiError({ message: 'Configure an LLM provider first.', status: 400, code: 'llm_not_configured' }),
      'Configure an AI provider and model in Settings, or use local mode.',
      '请先在设置中配置 AI 服务和模型，或改用本地模式。',
    ],
    [new Error('Failed to fetch'), 'Failed to fetch', 'Failed to fetch'],
  ])('error %s', (error, english, chinese) => {
    expect(ucsErrorText(error, 'en')).toBe(english);
    expect(ucsErrorText(error, 'zh')).toBe(chinese);
  });
});
