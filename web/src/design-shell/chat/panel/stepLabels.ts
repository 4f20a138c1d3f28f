// How a processing step reads in the step card: its status word, title and detail per language.
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { TimelineStep } from '../chatTypes';

export type StepStatusKind = 'cancelled' | 'needsInput' | 'running' | 'completed' | 'failed' | 'other';

const needsInputStatuses = new Set(['clarification', 'needs_clarification', 'needs_input', 'no_results', 'empty', 'not_found']);

export function stepStatusKind(status: string | undefined): StepStatusKind {
  const value = status ?? '';
  const lower = value.toLowerCase();
  if (lower === 'cancelled' || lower === 'canceled') return 'cancelled';
  if (needsInputStatuses.has(value)) return 'needsInput';
  if (value === 'running' || value === 'completed' || value === 'failed') return value;
  return 'other';
}

const chineseStatus: Record<Exclude<StepStatusKind, 'other'>, string> = {
  cancelled: '已取消',
  needsInput: '等待补充',
  running: '进行中',
  completed: '已完成',
  failed: '失败',
};

export function stepStatusText(status: string | undefined, lang: Lang): string {
  const kind = stepStatusKind(status);
  if (kind === 'cancelled') return lang === 'zh' ? chineseStatus.cancelled : 'Cancelled';
  if (kind === 'needsInput') return lang === 'zh' ? chineseStatus.needsInput : 'Needs input';
  if (lang === 'zh' && kind !== 'other') return chineseStatus[kind];
  return status ?? '';
}

/** Chinese title and default detail per step kind. */
export const chineseStepKinds: Readonly<Record<string, { title: string; detail: string }>> = {
  'request-intent': { title: '理解用户需求', detail: '正在解析自然语言并确认真实需求。' },
  'sound-intent': { title: '理解声音需求', detail: '正在根据你的描述识别目标、声音事件与编排关系。' },
  'sound-search': { title: '检索声音库', detail: '正在进行语义与元数据评分。' },
  'sound-rank': { title: '排序候选声音', detail: '已自动选择首选，并保留替换候选。' },
  'sound-arrange': { title: '整理声音结果', detail: '已根据解析结果完成候选选择与位置编排。' },
  design_layers: { title: '设计 Layer Recipe', detail: '正在确定各 Layer 的功能、层级和频段。' },
  plan_queries: { title: '生成搜索方案', detail: '正在为各 Layer 生成 Smart Search 搜索词。' },
  peak_safety: { title: '峰值安全处理', detail: '预览与导出会将整体峰值限制在 −1 dBFS。' },
  clarification: { title: '确认关键信息', detail: '等待你选择后继续处理原请求。' },
  'sound-error': { title: '声音序列生成失败', detail: '请调整提示词后重试。' },
};

const kindEntry = (step: TimelineStep) => (step.kind === undefined ? undefined : chineseStepKinds[step.kind]);

export function stepTitle(step: TimelineStep, lang: Lang): string {
  const chinese = lang === 'zh' ? kindEntry(step)?.title : undefined;
  return chinese ?? (step.title || (lang === 'zh' ? '处理中' : 'Working'));
}

export function stepDetail(step: TimelineStep, lang: Lang): string {
  if (step.detail) return step.detail;
  return lang === 'zh' ? (kindEntry(step)?.detail ?? '') : '';
}

/** Entry delay of the step at `position` while its turn is live. */
export const stepEntryDelayMs = (position: number): number => Math.min(position * 45, 270);

export const maxStepFacts = 32;
