// The numbers the sound-learning tab shows, computed from the learning data and an import job.
import type { PersonalizationImportJob, PersonalizationImportReport, PersonalizationStats } from '../../../design-shell/chat/personalizationApi';
import type { LearningTextKey } from './learningTexts';

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const clampUnit = (value: unknown) => (finite(value) ? Math.min(1, Math.max(0, value)) : 0);
const count = (value: unknown) => (finite(value) ? Math.max(0, Math.round(value)) : 0);

export interface DecisionsMetric {
  value: number;
  labelKey: LearningTextKey;
  unitKey: LearningTextKey;
}

/** Independent decisions when the sidecar counts them (even 0), else effective selections. */
export function decisionsMetric(stats: PersonalizationStats): DecisionsMetric {
  if (finite(stats.independentDecisions)) return { value: count(stats.independentDecisions), labelKey: 'independentDecisions', unitKey: 'decisionUnit' };
  return { value: count(stats.effectiveSelections), labelKey: 'selections', unitKey: 'selectionUnit' };
}

/** Sample sufficiency in percent, never above 99. */
export function sufficiencyPercent(stats: PersonalizationStats): number {
  const raw = stats.sampleMaturity !== undefined ? stats.sampleMaturity : stats.confidence;
  return Math.min(99, Math.round(clampUnit(raw) * 100));
}

/** The exploration rate in percent; null when the sidecar does not give it. */
export function explorationPercent(stats: PersonalizationStats): number | null {
  return finite(stats.explorationRate) ? Math.round(clampUnit(stats.explorationRate) * 100) : null;
}

/** Whether there is anything to clear. */
export const hasSelections = (stats: PersonalizationStats) => count(stats.effectiveSelections) > 0;

export interface ReportCounts {
  exact: number;
  similar: number;
  tasteOnly: number;
  unmatched: number;
  layouts: number;
}

export function reportCounts(report: PersonalizationImportReport | undefined): ReportCounts {
  return {
    exact: count(report?.matched.path) + count(report?.matched.identity),
    similar: count(report?.matched.nearDuplicate),
    tasteOnly: count(report?.tasteOnly),
    unmatched: count(report?.unmatched),
    layouts: count(report?.layouts),
  };
}

export const isMatching = (job: PersonalizationImportJob | null) => job !== null && (job.state === 'staged' || job.state === 'matching');

/** Matching progress in percent (0 without a total), never above 99. */
export function importProgressPercent(job: PersonalizationImportJob): number {
  const { done, total } = job.progress;
  if (!finite(total) || total <= 0) return 0;
  return Math.min(99, Math.round((Math.max(0, finite(done) ? done : 0) / total) * 100));
}

/** The export's file name: the current date in UTC. */
export function exportFileName(now: Date): string {
  return `sound-learning-${now.toISOString().slice(0, 10)}.qblearn`;
}
