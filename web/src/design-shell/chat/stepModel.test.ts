import { describe, expect, it } from 'vitest';
import type { TimelineStep } from './chatTypes';
import { hasServerStages, mergeStep, normalizeStepStatus, parseSoundIntent, parseStep, placeholderStep, requestPlaceholderStep, stepKey } from './stepModel';

describe('normalizeStepStatus', () => {
  it.each([
    ['done', 'completed'],
    [' Succeeded ', 'completed'],
    ['resolved', 'completed'],
    ['', 'completed'],
    [undefined, 'completed'],
    ['waiting', 'needs_input'],
    ['needs-clarification', 'needs_input'],
    ['pending_input', 'needs_input'],
    ['Running', 'running'],
    ['needs-review', 'needs_review'],
  ])('%j gives %s', (value, status) => {
    expect(normalizeStepStatus(value)).toBe(status);
  });
});

describe('parseStep', () => {
  it('reads either spelling and leaves out what is missing', () => {
    expect(
      parseStep(
        {
          turn_id: ' t1 ',
          step_id: 's1',
          type: 'search',
          label: 'Search',
          summary: 'Looking',
          highlights: [' door ', '', 3, 'wood'],
          index: 2,
          source_message_id: 9,
          started_at: 50,
          state: 'done',
        },
        'fallback',
      ),
    ).toEqual({ turnId: 't1', stepId: 's1', kind: 'search', title: 'Search', detail: 'Looking', facts: ['door', 'wood'], sequence: 2, sourceMessageId: 9, timestamp: 50, status: 'completed' });
  });

  it('prefers the first key of each pair and takes the fallback turn', () => {
    const step = parseStep({ id: 'a', timestamp: 0, updatedAt: 7, completed_at: 9, sequence: 0, source_message_id: -1, status: 'running' }, 'turn-x');
    expect(step).toEqual({ turnId: 'turn-x', id: 'a', sequence: 0, timestamp: 7, status: 'running' });
  });

  it('keeps at most 32 facts', () => {
    const facts = Array.from({ length: 40 }, (_, i) => `fact ${i}`);
    expect(parseStep({ id: 'a', facts })?.facts).toEqual(facts.slice(0, 32));
  });

  it.each([[{ status: 'running', facts: ['x'] }], [{ id: '  ' }], [null], ['search']])('gives null for %j', (record) => {
    expect(parseStep(record)).toBeNull();
  });
});

describe('mergeStep', () => {
  const step = (fields: TimelineStep): TimelineStep => ({ turnId: 't', ...fields });

  it('ignores an older copy of a step and overlays a newer one in place', () => {
    const steps = [step({ id: 'search', detail: 'first', timestamp: 50 }), step({ id: 'rank' })];
    expect(mergeStep(steps, step({ id: 'search', detail: 'late', timestamp: 40 }))).toEqual(steps);
    expect(mergeStep(steps, step({ id: 'search', status: 'completed', timestamp: 60 }))).toEqual([
      step({ id: 'search', detail: 'first', status: 'completed', timestamp: 60 }),
      step({ id: 'rank' }),
    ]);
  });

  it('overlays in place when either copy has no time', () => {
    const steps = [step({ id: 'a', title: 'A' }), step({ id: 'b' })];
    expect(mergeStep(steps, step({ id: 'a', detail: 'more' }))).toEqual([step({ id: 'a', title: 'A', detail: 'more' }), step({ id: 'b' })]);
  });

  it('appends steps with a new or an empty key', () => {
    expect(mergeStep([step({ id: 'a' })], { status: 'running' })).toHaveLength(2);
    expect(mergeStep([step({ id: 'a' })], step({ id: 'a', turnId: 'other' }))).toHaveLength(2);
  });

  it.each<[TimelineStep, string]>([
    [{ turnId: 't', id: 'i', stepId: 's', kind: 'k', title: 'x' }, 't:i'],
    [{ stepId: 's', kind: 'k' }, 's'],
    [{ turnId: 't', title: 'Only a title' }, 't:Only a title'],
    [{ turnId: 't' }, 't'],
    [{}, ''],
  ])('keys %j as %j', (value, key) => {
    expect(stepKey(value)).toBe(key);
  });
});

describe('stages and placeholders', () => {
  it.each<[TimelineStep[], boolean]>([
    [[{ id: 'search' }], true],
    [[{ kind: 'Video-Plan' }], true],
    [[{ kind: 'sound-search' }, { id: 'synthetic-clarification', kind: 'clarification' }], false],
    [[{ id: 'custom', kind: 'search' }], false],
    [[], false],
  ])('%j holds server stages: %s', (steps, expected) => {
    expect(hasServerStages(steps)).toBe(expected);
  });

  it('titles placeholders in both languages', () => {
    expect(placeholderStep('zh', 'sound-rank', 'running', '', 't').title).toBe('排序候选声音');
    expect(placeholderStep('en', 'sound-arrange', 'running', 'x', 't')).toEqual({ kind: 'sound-arrange', turnId: 't', title: 'Prepare sound result', detail: 'x', status: 'running' });
    expect(requestPlaceholderStep('zh', 't')).toEqual({ kind: 'request-intent', turnId: 't', title: '理解用户需求', detail: '正在解析自然语言并确认真实需求。', status: 'running' });
  });
});

describe('parseSoundIntent', () => {
  it.each<[string, unknown, Partial<TimelineStep>, boolean]>([
    ['a sound request still running', { turnId: 't', status: 'running', intent: { intent: 'sound' } }, { kind: 'sound-intent', status: 'running', turnId: 't' }, false],
    ['a finished sound request', { intent: { intent: 'find_candidates', summary: 'Door' } }, { kind: 'sound-intent', status: 'completed', detail: 'Door' }, false],
    ['no intent yet', { clientTurnId: 'c' }, { status: 'running', turnId: 'c' }, false],
    ['no results', { outcome: 'no-results', status: 'completed' }, { kind: 'sound-search', status: 'completed' }, true],
    ['needs clarification', { intent: { requiresClarification: true } }, { status: 'completed' }, true],
    ['a technical error', { status: 'running', outcome: 'technical_error' }, { status: 'failed' }, true],
    ['another kind of request', { intent: { intent: 'chat' } }, { status: 'completed' }, true],
    ['step id and text fall back', { id: 'i1', intent: { kind: 'k', title: 'T' }, message: 'M' }, { stepId: 'i1', kind: 'k', title: 'T', detail: 'M' }, false],
  ])('%s', (_name, payload, step, terminal) => {
    const result = parseSoundIntent(payload);
    expect(result.step).toMatchObject(step);
    expect(result.terminal).toBe(terminal);
  });
});
