import { describe, expect, it } from 'vitest';
import type { PersonalizationImportJob, PersonalizationStats } from '../../../design-shell/chat/personalizationApi';
import { decisionsMetric, explorationPercent, exportFileName, hasSelections, importProgressPercent, reportCounts, sufficiencyPercent } from './learningMetrics';

const stats = (fields: Partial<PersonalizationStats>): PersonalizationStats => ({ effectiveSelections: 0, ...fields });

describe('learning metrics', () => {
  it.each([
    ['independent decisions absent → selections', { effectiveSelections: 7.6 }, { value: 8, labelKey: 'selections', unitKey: 'selectionUnit' }],
    ['independent decisions 0 → decisions', { effectiveSelections: 9, independentDecisions: 0 }, { value: 0, labelKey: 'independentDecisions', unitKey: 'decisionUnit' }],
    ['decisions rounded', { independentDecisions: 3.5 }, { value: 4, labelKey: 'independentDecisions', unitKey: 'decisionUnit' }],
    ['negative counts as 0', { effectiveSelections: -3 }, { value: 0, labelKey: 'selections', unitKey: 'selectionUnit' }],
    ['NaN decisions → selections', { effectiveSelections: 2, independentDecisions: Number.NaN }, { value: 2, labelKey: 'selections', unitKey: 'selectionUnit' }],
  ])('decisions: %s', (_name, fields, expected) => {
    expect(decisionsMetric(stats(fields))).toEqual(expected);
  });

  it.each([
    ['full maturity is capped at 99', { sampleMaturity: 1 }, 99],
    ['above 1 clamps, then caps', { sampleMaturity: 3 }, 99],
    ['rounded', { sampleMaturity: 0.426 }, 43],
    ['confidence when maturity is absent', { confidence: 0.5 }, 50],
    ['maturity wins over confidence', { sampleMaturity: 0.1, confidence: 0.9 }, 10],
    ['negative → 0', { sampleMaturity: -0.4 }, 0],
    ['not a number → 0', { sampleMaturity: Number.NaN }, 0],
    ['neither → 0', {}, 0],
  ])('sufficiency: %s', (_name, fields, expected) => {
    expect(sufficiencyPercent(stats(fields))).toBe(expected);
  });

  it.each([
    [{ explorationRate: 0.155 }, 16],
    [{ explorationRate: 2 }, 100],
    [{ explorationRate: -1 }, 0],
    [{}, null],
  ])('exploration %j → %s', (fields, expected) => {
    expect(explorationPercent(stats(fields))).toBe(expected);
  });

  it.each([
    [0, false],
    [0.4, false],
    [0.5, true],
    [3, true],
  ])('selections %s can be cleared: %s', (effectiveSelections, expected) => {
    expect(hasSelections(stats({ effectiveSelections }))).toBe(expected);
  });
});

describe('import report', () => {
  const report = { matched: { path: 3, identity: 2, nearDuplicate: 1 }, tasteOnly: 4, unmatched: 5, layouts: 6, restore: false, alreadyImported: false };

  it('adds path and identity matches as exact ones', () => {
    expect(reportCounts(report)).toEqual({ exact: 5, similar: 1, tasteOnly: 4, unmatched: 5, layouts: 6 });
  });

  it('counts nothing without a report', () => {
    expect(reportCounts(undefined)).toEqual({ exact: 0, similar: 0, tasteOnly: 0, unmatched: 0, layouts: 0 });
  });

  const job = (done: number, total: number): PersonalizationImportJob => ({ jobId: 'j', state: 'matching', progress: { done, total } });
  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [3, 3, 99],
    [2, 4, 50],
  ])('progress %s of %s → %s %%', (done, total, expected) => {
    expect(importProgressPercent(job(done, total))).toBe(expected);
  });
});

describe('export file name', () => {
  it.each([
    ['2026-03-05T12:00:00Z', 'sound-learning-2026-03-05.qblearn'],
    // Shortly after midnight east of Greenwich it is still the previous day in UTC.
    ['2026-03-06T00:30:00+09:00', 'sound-learning-2026-03-05.qblearn'],
  ])('%s → %s', (when, expected) => {
    expect(exportFileName(new Date(when))).toBe(expected);
  });
});
