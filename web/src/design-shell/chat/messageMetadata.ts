// What a stored chat message carries in its metadata: its turn, the turn's trace of steps, and
// token usage.
import type { ChatMessage, TimelineStep, TokenUsage } from './chatTypes';
import { firstText, isRecord, recordFromJsonOrObject, type JsonRecord } from './jsonReaders';
import { mergeStep, parseStep } from './stepModel';

/** The message's metadata: its JSON text parsed (invalid JSON gives none) or its object. */
export const parseMetadata = (message: Pick<ChatMessage, 'metadata_json'> | null | undefined): JsonRecord =>
  recordFromJsonOrObject(message?.metadata_json);

/** The turn trace of the message's metadata, a JSON text or an object; else empty. */
export function readTurnTrace(message: Pick<ChatMessage, 'metadata_json'> | null | undefined): JsonRecord {
  const metadata = parseMetadata(message);
  return recordFromJsonOrObject(metadata.turnTrace ?? metadata.turn_trace);
}

/** The client turn id of the message: the trace's, else the metadata's, else ''. */
export function messageTurnId(message: Pick<ChatMessage, 'metadata_json'> | null | undefined): string {
  const trace = readTurnTrace(message);
  const metadata = parseMetadata(message);
  return firstText(trace.turnId, trace.turn_id, metadata.turnId, metadata.turn_id);
}

export const isChatMessageRecord = (value: unknown): value is ChatMessage =>
  isRecord(value) && typeof value.message === 'string' && 'chat_id' in value;

/** The steps kept in the message's turn trace, merged in order. */
export function messageSteps(message: ChatMessage): TimelineStep[] {
  const trace = readTurnTrace(message);
  const list = [trace.steps, trace.timeline, trace.events].find(Array.isArray) as unknown[] | undefined;
  if (!list) return [];
  const turnId = messageTurnId(message) || `message-${message.id}`;
  let steps: TimelineStep[] = [];
  for (const record of list) {
    const step = parseStep(record, turnId);
    if (step) steps = mergeStep(steps, step);
  }
  return steps;
}

const tokenCount = (...values: unknown[]): unknown => values.find((value) => value !== undefined && value !== null);
const validCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

/** Token usage in either spelling; null unless every count is valid and the total is above 0. */
export function readTokenUsage(value: unknown): TokenUsage | null {
  if (!isRecord(value)) return null;
  const inputTokens = tokenCount(value.inputTokens, value.prompt_tokens, value.input_tokens) ?? 0;
  const outputTokens = tokenCount(value.outputTokens, value.completion_tokens, value.output_tokens) ?? 0;
  if (!validCount(inputTokens) || !validCount(outputTokens)) return null;
  const totalTokens = tokenCount(value.totalTokens, value.total_tokens) ?? inputTokens + outputTokens;
  if (!validCount(totalTokens) || totalTokens <= 0) return null;
  return { inputTokens, outputTokens, totalTokens };
}
