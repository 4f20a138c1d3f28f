// Figures of the preferences' plug-ins tab: picture coverage, formats and capture item counts.
import type { PluginCaptureJob, PluginRecord } from './pluginTypes';

export function pictureCoverage(records: readonly PluginRecord[]): { withPicture: number; total: number; percent: number } {
  const withPicture = records.filter((record) => record.image).length;
  const total = records.length;
  return { withPicture, total, percent: total === 0 ? 0 : Math.round((withPicture / total) * 100) };
}

/** Distinct formats in order of first appearance. */
export const distinctFormats = (records: readonly PluginRecord[]): string[] => [...new Set(records.map((record) => record.format).filter(Boolean))];

export type IncompleteStatus = 'failed' | 'skipped' | 'waiting_daw';
export const incompleteStatuses: readonly IncompleteStatus[] = ['failed', 'skipped', 'waiting_daw'];

export function itemsByStatus(job: PluginCaptureJob | null): Record<IncompleteStatus, PluginCaptureJob['items']> {
  const items = job?.items ?? [];
  return {
    failed: items.filter((item) => item.status === 'failed'),
    skipped: items.filter((item) => item.status === 'skipped'),
    waiting_daw: items.filter((item) => item.status === 'waiting_daw'),
  };
}
