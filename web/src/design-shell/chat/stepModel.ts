// The processing steps of a turn: their stage ids, keys, status words, how records and live
// events are read into steps, and how a step list takes in one more step.
import type { TimelineStep } from './chatTypes';
import { asRecord, finiteNumber, firstPositive, firstText, isRecord, normalized, trimmedText } from './jsonReaders';

export const serverStageIds: ReadonlySet<string> = new Set([
  'parse_natural_language',
  'classify_request',
  'search',
  'rank',
  'arrange',
  'clarification',
  'respond',
  'video_snapshot',
  'video_plan',
  'video_segment',
  'video_analyze',
  'video_refine',
  'video_reconcile',
  'video_compose',
  'video_stage',
  'cue_scope',
  'cue_read',
  'cue_compose',
  'cue_apply',
  'cue_search',
  'cue_rank',
  'cue_arrange',
  'cue_assets',
  'cue_timing',
]);

export const placeholderStageIds: ReadonlySet<string> = new Set([
  'request_intent',
  'sound_intent',
  'sound_search',
  'sound_rank',
  'sound_arrange',
  'synthetic_clarification',
]);

export const syntheticClarificationStepId = 'synthetic-clarification';

export type PlaceholderKind = 'request-intent' | 'sound-intent' | 'sound-search' | 'sound-rank' | 'sound-arrange';
export type ChatLanguage = 'en' | 'zh';

/** The step's `id`, else `stepId`, else `kind`, normalised. */
export const stepStageId = (step: TimelineStep): string => normalized(firstText(step.id, step.stepId, step.kind));

export const isServerStage = (step: TimelineStep): boolean => serverStageIds.has(stepStageId(step));
export const isPlaceholderStep = (step: TimelineStep): boolean => placeholderStageIds.has(stepStageId(step));
export const hasServerStages = (steps: readonly TimelineStep[]): boolean => steps.some(isServerStage);

/** The turn id and the step's own id (else step id, kind, title), empty parts left out. */
export const stepKey = (step: TimelineStep): string =>
  [trimmedText(step.turnId), firstText(step.id, step.stepId, step.kind, step.title)].filter((part) => part !== '').join(':');

const completedWords = new Set(['done', 'complete', 'success', 'succeeded', 'resolved']);
const needsInputWords = new Set(['waiting', 'needs_clarification', 'clarification', 'pending_input']);

export function normalizeStepStatus(value: unknown): string {
  const status = normalized(value);
  if (status === '' || completedWords.has(status)) return 'completed';
  if (needsInputWords.has(status)) return 'needs_input';
  return status;
}

/** Takes one more step in: appended when new, ignored when older, else overlaid in place. */
export function mergeStep(steps: readonly TimelineStep[], step: TimelineStep): TimelineStep[] {
  const key = stepKey(step);
  const index = key === '' ? -1 : steps.findIndex((existing) => stepKey(existing) === key);
  if (index < 0) return [...steps, step];
  const existing = steps[index] as TimelineStep;
  const existingTime = finiteNumber(existing.timestamp);
  const incomingTime = finiteNumber(step.timestamp);
  if (existingTime !== null && incomingTime !== null && incomingTime < existingTime) return [...steps];
  const merged = [...steps];
  merged[index] = { ...existing, ...step };
  return merged;
}

const maxFacts = 32;

function readFacts(record: Record<string, unknown>): string[] | null {
  const list = [record.facts, record.highlights, record.items].find(Array.isArray) as unknown[] | undefined;
  if (!list) return null;
  return list
    .map((entry) => trimmedText(entry))
    .filter((entry) => entry !== '')
    .slice(0, maxFacts);
}

/** A step from a stored or live record; null without any of id, step id, kind, title and detail. */
export function parseStep(record: unknown, fallbackTurnId = ''): TimelineStep | null {
  if (!isRecord(record)) return null;
  const step: TimelineStep = {};
  const turnId = firstText(record.turnId, record.turn_id, fallbackTurnId);
  if (turnId) step.turnId = turnId;
  const id = trimmedText(record.id);
  if (id) step.id = id;
  const stepId = firstText(record.stepId, record.step_id);
  if (stepId) step.stepId = stepId;
  const kind = firstText(record.kind, record.type);
  if (kind) step.kind = kind;
  const title = firstText(record.title, record.label);
  if (title) step.title = title;
  const detail = firstText(record.detail, record.description, record.summary);
  if (detail) step.detail = detail;
  if (!step.id && !step.stepId && !step.kind && !step.title && !step.detail) return null;
  const facts = readFacts(record);
  if (facts) step.facts = facts;
  const sequence = finiteNumber(record.sequence) ?? finiteNumber(record.index);
  if (sequence !== null) step.sequence = sequence;
  const sourceMessageId = firstPositive(record.sourceMessageId, record.source_message_id);
  if (sourceMessageId !== null) step.sourceMessageId = sourceMessageId;
  const timestamp = firstPositive(
    record.timestamp,
    record.updatedAt,
    record.updated_at,
    record.completedAt,
    record.completed_at,
    record.startedAt,
    record.started_at,
  );
  if (timestamp !== null) step.timestamp = timestamp;
  step.status = normalizeStepStatus(record.status ?? record.state);
  return step;
}

const placeholderTitles: Record<Exclude<PlaceholderKind, 'request-intent'>, Record<ChatLanguage, string>> = {
  'sound-intent': { zh: '理解声音需求', en: 'Understand sound request' },
  'sound-search': { zh: '检索声音库', en: 'Search sound library' },
  'sound-rank': { zh: '排序候选声音', en: 'Rank sound candidates' },
  'sound-arrange': { zh: '整理声音结果', en: 'Prepare sound result' },
};

const requestPlaceholder = {
  title: { en: 'Understand request', zh: '理解用户需求' },
  detail: { en: 'Interpreting the request and identifying the intended outcome.', zh: '正在解析自然语言并确认真实需求。' },
} as const;

export function placeholderTitle(language: ChatLanguage, kind: PlaceholderKind): string {
  return kind === 'request-intent' ? requestPlaceholder.title[language] : placeholderTitles[kind][language];
}

/** A client step standing in for a stage the sidecar has not reported yet. */
export function placeholderStep(language: ChatLanguage, kind: PlaceholderKind, status: string, detail: string, turnId: string): TimelineStep {
  const step: TimelineStep = { kind, turnId, title: placeholderTitle(language, kind), status };
  if (detail) step.detail = detail;
  return step;
}

/** The step added when a turn is sent. */
export const requestPlaceholderStep = (language: ChatLanguage, turnId: string): TimelineStep =>
  placeholderStep(language, 'request-intent', 'running', requestPlaceholder.detail[language], turnId);

const needsInputOutcomes = new Set(['clarification', 'needs_clarification', 'needs_input', 'no_results', 'empty', 'not_found']);
const failedOutcomes = new Set(['failed', 'error', 'technical_error']);
const doneStatuses = new Set(['completed', 'complete', 'resolved', 'ready', 'success', 'succeeded']);
const soundIntents = new Set(['sound', 'sound_search', 'sound_composition', 'sound_refine', 'find_candidates', 'build_composition', 'compose']);
const noResultOutcomes = new Set(['no_results', 'empty', 'not_found']);

/** The step of a "sound.intent" event, and whether it ends the sound work of the turn. */
export function parseSoundIntent(payload: unknown): { step: TimelineStep; terminal: boolean } {
  const record = asRecord(payload);
  const intent = isRecord(record.intent) ? record.intent : null;
  const intentRecord = intent ?? {};
  const status = normalized(firstText(record.status, record.state) || (intent ? 'completed' : 'running'));
  const outcome = normalized(firstText(record.outcome, intentRecord.outcome));
  const intentName = normalized(intentRecord.intent);

  const needsInput =
    Boolean(intentRecord.requiresClarification) ||
    Boolean(intentRecord.needsClarification) ||
    needsInputOutcomes.has(status) ||
    needsInputOutcomes.has(outcome);
  const failed = failedOutcomes.has(status) || failedOutcomes.has(outcome);
  const done = doneStatuses.has(status);
  const notSound = done && intentName !== '' && !soundIntents.has(intentName);

  const step: TimelineStep = {};
  const stepId = firstText(record.stepId, record.id);
  if (stepId) step.stepId = stepId;
  const turnId = firstText(record.turnId, record.clientTurnId);
  if (turnId) step.turnId = turnId;
  step.kind = firstText(record.kind, intentRecord.kind) || (noResultOutcomes.has(outcome) ? 'sound-search' : 'sound-intent');
  const title = firstText(record.title, intentRecord.title);
  if (title) step.title = title;
  const detail = firstText(record.detail, intentRecord.summary, record.summary, record.message);
  if (detail) step.detail = detail;
  step.status = failed ? 'failed' : needsInput || done ? 'completed' : 'running';
  return { step, terminal: needsInput || failed || notSound };
}

/** Drops the client placeholders once real stages are there. */
export const withoutPlaceholders = (steps: readonly TimelineStep[]): TimelineStep[] => steps.filter((step) => !isPlaceholderStep(step));

