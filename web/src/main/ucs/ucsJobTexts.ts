// What the UCS classification panel says: status, title, progress, message and error texts.
import { ApiError, type Lang } from '../../desktopShell';
import type { UcsJob } from '../soundLibrary/soundLibraryTypes';

type Texts = Readonly<Record<string, string>>;

const en = {
  queued: 'Queued',
  running: 'Classifying',
  pausing: 'Pausing after the current sound',
  paused: 'Paused',
  cancelling: 'Cancelling',
  cancelled: 'Cancelled; saved results kept',
  completedNone: 'No online sounds need UCS classification',
  completed: 'Classification complete',
  failed: 'Job failed',
  restoring: 'Restoring job…',
  missingApi: 'The current backend is missing the UCS classification API. Fully quit and restart the app, then try again.',
  alreadyActive: 'A UCS job is already active. Wait for it or cancel it first.',
  needsLlm: 'Configure an AI provider and model in Settings, or use local mode.',
} satisfies Texts;

const zh: Record<keyof typeof en, string> = {
  queued: '等待开始',
  running: '正在分类',
  pausing: '正在暂停，等待当前音频保存',
  paused: '已暂停',
  cancelling: '正在取消',
  cancelled: '已取消，已保存的结果保留',
  completedNone: '没有需要补齐 UCS 的在线音效',
  completed: '分类完成',
  failed: '任务失败',
  restoring: '正在恢复任务…',
  missingApi: '当前后台服务缺少 UCS 分类接口，请完全退出并重新启动应用后再试。',
  alreadyActive: '已有 UCS 任务正在运行，请等待完成或取消该任务。',
  needsLlm: '请先在设置中配置 AI 服务和模型，或改用本地模式。',
};

const textsOf = (lang: Lang) => (lang === 'zh' ? zh : en);

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** The status line of a job, or of a followed job whose record has not come yet. */
export function ucsJobStatusText(job: UcsJob | null | undefined, lang: Lang): string {
  const texts = textsOf(lang);
  if (!job) return texts.restoring;
  switch (job.status) {
    case 'queued':
    case 'running':
    case 'pausing':
    case 'paused':
    case 'cancelling':
    case 'cancelled':
    case 'failed':
      return texts[job.status];
    case 'completed':
      return count(job.total) === 0 ? texts.completedNone : texts.completed;
    default:
      return String(job.status);
  }
}

/** "UCS · Ambience, Doors", or "UCS · DB 3, 4" when only the ids are known. */
export function ucsJobTitle(job: UcsJob | null | undefined): string {
  const names = (job?.database_names ?? []).filter((name) => typeof name === 'string' && name !== '');
  if (names.length > 0) return `UCS · ${names.join(', ')}`;
  const ids = job?.database_ids ?? [];
  if (ids.length > 0) return `UCS · DB ${ids.join(', ')}`;
  return 'UCS';
}

/** The share of the sounds processed, 0..100, when the job knows its total. */
export function ucsJobPercent(job: UcsJob | null | undefined): number | null {
  const total = count(job?.total);
  if (total <= 0) return null;
  return Math.min(100, Math.max(0, Math.round((count(job?.processed) / total) * 100)));
}

const fallbackPattern = /fell back to local CLAP for (\d+) item/;

/** The job's own message as the panel shows it; nothing for a cancelled job. */
export function ucsJobMessageText(job: UcsJob | null | undefined, lang: Lang): string {
  if (!job || job.status === 'cancelled' || typeof job.message !== 'string') return '';
  const fallback = fallbackPattern.exec(job.message);
  if (fallback && lang === 'zh') return `${fallback[1]} 个音效的混合分析不可用，已回退到本地分类。`;
  return job.message;
}

/** The text for a failed start, control or job question. */
export function ucsErrorText(error: unknown, lang: Lang): string {
  const texts = textsOf(lang);
  const message = error instanceof Error ? error.message : String(error);
  if (error instanceof ApiError && error.status === 404 && error.message === 'Not Found') return texts.missingApi;
  if (error instanceof ApiError && error.status === 409) return texts.alreadyActive;
  if (message.includes('Configure an LLM')) return texts.needsLlm;
  return message;
}
