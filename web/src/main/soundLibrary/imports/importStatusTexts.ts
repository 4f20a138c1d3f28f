// The texts of import jobs: pipeline statuses and stages, window titles and the footer's meta line.
import type { ImportJobView } from './importJobView';

export const importStatusLabels: Readonly<Record<string, string>> = {
  pipeline_queued: '等待导入',
  scanning: '正在导入',
  analyzing: '正在分析',
  paused: '已暂停',
  pausing: '正在暂停',
  cancelling: '正在取消',
  cancelled: '已取消',
  completed: '已完成',
  completed_with_errors: '完成，有失败项',
  awaiting_revision: '源文件变化，等待重新扫描',
  failed: '导入失败',
  waiting_source: '等待源文件夹恢复',
  waiting_model: '等待模型恢复',
};

/** The status text of a pipeline job; an unknown status shows as it is. */
export const importStatusLabel = (status: string): string => importStatusLabels[status] ?? status;

export const importStageLabels: Readonly<Record<string, string>> = {
  waveform: '波形',
  dsp: '音频分析',
  semantic: '语义索引',
  structure: '结构索引',
  scan: '文件扫描',
};

export const importStageLabel = (stage: string): string => importStageLabels[stage] ?? stage;

/** The fixed start of the import window's title. */
function importWindowTitlePrefix(status: ImportJobView['status']): string {
  switch (status) {
    case 'cancelled':
      return 'Indexing cancelled: ';
    case 'cancelling':
      return 'Stopping import: ';
    case 'failed':
      return 'Indexing failed: ';
    case 'completed':
      return 'Indexing complete: ';
    default:
      return 'Indexing: ';
  }
}

/** The title of the import window, for scans, their analysis and pipeline jobs alike: the state, then the target in quotes. */
export const importWindowTitle = (view: Pick<ImportJobView, 'status' | 'target'>): string => `${importWindowTitlePrefix(view.status)}"${view.target}"`;

const stateTexts: Partial<Record<ImportJobView['status'], string>> = { cancelling: 'Cancelling', paused: 'Paused', pausing: 'Pausing', failed: 'Failed' };

/** The footer's meta text of a job: its state or phase, then its count or percent. */
export function importTaskMeta(view: ImportJobView): string {
  const state = stateTexts[view.status] ?? view.phaseLabel;
  return `${state} · ${view.totalKnown ? `${view.pct}%` : `${view.count} files`}`;
}
