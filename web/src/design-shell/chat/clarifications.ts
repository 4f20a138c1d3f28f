// Clarification questions the assistant asks before it goes on: from live events and from the
// trace kept with a user message.
import type { ChatClarification, ChatMessage, ClarificationOption } from './chatTypes';
import { firstPositive, firstText, isRecord, normalized, type JsonRecord } from './jsonReaders';
import { messageTurnId, readTurnTrace } from './messageMetadata';

const maxOptions = 5;
const closedStatuses = new Set(['answered', 'resolved', 'cancelled', 'canceled', 'completed', 'dismissed']);

/** Options from the first 5 entries; an entry counts when it is an object with a label. */
export function parseClarificationOptions(list: unknown): ClarificationOption[] {
  if (!Array.isArray(list)) return [];
  const options: ClarificationOption[] = [];
  list.slice(0, maxOptions).forEach((entry: unknown, index) => {
    if (!isRecord(entry)) return;
    const label = firstText(entry.label, entry.title, entry.value);
    if (!label) return;
    const option: ClarificationOption = { id: firstText(entry.id, entry.optionId, entry.value) || `option-${index + 1}`, label };
    const description = firstText(entry.description, entry.detail, entry.subtitle);
    if (description) option.description = description;
    options.push(option);
  });
  return options;
}

export type ClarificationFallback = Partial<Omit<ChatClarification, 'options'>>;

/** A clarification from a payload; null when it is closed or lacks an id, turn, question or option. */
export function parseClarification(payload: unknown, fallback: ClarificationFallback = {}): ChatClarification | null {
  if (!isRecord(payload)) return null;
  const inner = [payload.clarification, payload.pendingClarification, payload.pending_clarification].find(isRecord);
  const object: JsonRecord = inner ?? payload;
  const read = (...keys: string[]): unknown[] => [...keys.map((key) => object[key]), ...keys.map((key) => payload[key])];

  if (closedStatuses.has(normalized(firstText(...read('status'))))) return null;
  const id = firstText(object.id, object.clarificationId, object.clarification_id, payload.clarificationId, payload.id, fallback.id);
  const turnId = firstText(...read('turnId', 'turn_id'), fallback.turnId);
  const chatId = firstPositive(...read('chatId', 'chat_id')) ?? firstPositive(fallback.chatId) ?? 0;
  const sourceMessageId = firstPositive(...read('sourceMessageId', 'source_message_id'), fallback.sourceMessageId);
  const question = firstText(...read('question'), fallback.question);
  const optionList = [object.options, payload.options].find(Array.isArray);
  const options = parseClarificationOptions(optionList);
  if (!id || !turnId || !question || options.length === 0) return null;

  const clarification: ChatClarification = { id, chatId, turnId, question, options, allowCustom: false };
  if (sourceMessageId !== null) clarification.sourceMessageId = sourceMessageId;
  const reason = firstText(...read('reason'), fallback.reason);
  if (reason) clarification.reason = reason;
  const type = firstText(...read('type', 'clarificationType'), fallback.type);
  if (type) clarification.type = type;
  const sourceText = firstText(...read('sourceText', 'sourceRequest'), fallback.sourceText);
  if (sourceText) clarification.sourceText = sourceText;
  const allowCustom = [...read('allowCustom', 'allow_custom'), fallback.allowCustom].find((value) => value !== undefined && value !== null);
  clarification.allowCustom = Boolean(allowCustom);
  return clarification;
}

/** The clarification still pending in a user message's trace. */
export function messageClarification(message: ChatMessage): ChatClarification | null {
  if (message.role !== 'user') return null;
  const trace = readTurnTrace(message);
  const pending = [trace.pendingClarification, trace.pending_clarification, trace.clarification].find((value) => value !== undefined && value !== null);
  if (pending === undefined) return null;
  return parseClarification(pending, {
    chatId: message.chat_id,
    turnId: messageTurnId(message) || `message-${message.id}`,
    sourceMessageId: message.id,
    sourceText: message.message,
  });
}
