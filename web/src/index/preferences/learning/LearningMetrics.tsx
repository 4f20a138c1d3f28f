// The learning tab's two metric cards: decisions (with likes) and sample sufficiency.
import type { PersonalizationStats } from '../../../design-shell/chat/personalizationApi';
import { decisionsMetric, explorationPercent, sufficiencyPercent } from './learningMetrics';
import type { LearningTextKey } from './learningTexts';

export interface LearningMetricsProps {
  stats: PersonalizationStats;
  text: (key: LearningTextKey) => string;
  format: (value: number) => string;
}

export function LearningMetrics({ stats, text, format }: LearningMetricsProps) {
  const decisions = decisionsMetric(stats);
  const sufficiency = sufficiencyPercent(stats);
  const exploration = explorationPercent(stats);
  const likes = (['provisionalPreferences', 'confirmedPreferences'] as const).filter((key) => typeof stats[key] === 'number');
  return (
    <div className="learning-metrics">
      <div className="learning-metric" data-metric="decisions">
        <div className="learning-metric-label">{text(decisions.labelKey)}</div>
        <div className="learning-metric-value">
          {format(decisions.value)} <span>{text(decisions.unitKey)}</span>
        </div>
        {likes.map((key) => (
          <div key={key} className="learning-metric-line">
            {text(key)} {format(Math.max(0, Math.round(stats[key] ?? 0)))} {text('preferenceUnit')}
          </div>
        ))}
      </div>
      <div className="learning-metric" data-metric="sufficiency">
        <div className="learning-metric-label">{text('sampleMaturity')}</div>
        <div className="learning-metric-value">{sufficiency}%</div>
        <progress max={100} value={sufficiency} aria-label={text('sampleMaturity')} />
        <div className="learning-metric-hint">{text('sampleMaturityHint')}</div>
        {typeof stats.effectiveLibrarySize === 'number' && (
          <div className="learning-metric-line">
            {text('effectiveLibrarySize')}: {format(stats.effectiveLibrarySize)} {text('soundUnit')}
          </div>
        )}
        {exploration !== null && (
          <div className="learning-metric-line">
            {text('explorationRate')} {exploration}%
          </div>
        )}
      </div>
    </div>
  );
}
