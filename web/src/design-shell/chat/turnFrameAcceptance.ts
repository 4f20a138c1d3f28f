// Which socket frames a controller takes, and which chat an accepted frame is about.
import type { ChatWorkflow } from './chatTypes';
import { asRecord, firstPositive, firstText, isRecord, type JsonRecord } from './jsonReaders';

export interface ServerFrame {
  event: string;
  payload: JsonRecord;
}

/** `{event, payload}` with a text event; the payload an object (else empty). */
export function readServerFrame(value: unknown): ServerFrame | null {
  if (!isRecord(value) || typeof value.event !== 'string' || value.event === '') return null;
  return { event: value.event, payload: asRecord(value.payload) };
}

/** The turn a payload names: `turnId`, `clientTurnId`, or its clarification's `turnId`. */
export function payloadTurnId(payload: JsonRecord): string {
  const clarification = [payload.clarification, payload.pendingClarification, payload.pending_clarification].find(isRecord);
  return firstText(payload.turnId, payload.clientTurnId, clarification?.turnId, clarification?.turn_id);
}

/**
 * How the socket's frames are filtered: `socketTurnId` is the turn the socket was opened for, or
 * null for a socket opened for a plan action (no turn filter).
 */
export function dropsFrame(socketTurnId: string | null, currentTurnId: string | null, payload: JsonRecord): boolean {
  if (socketTurnId === null) return false;
  if (socketTurnId !== currentTurnId) return true;
  const named = payloadTurnId(payload);
  return currentTurnId !== null && named !== '' && named !== currentTurnId;
}

export interface EventChatSources {
  workflow: ChatWorkflow | null;
  turnChatId: number | null;
  sendChatId: number | null;
  actionChatId: number | null;
}

/** The payload's chat, else the workflow's, the message record's, the turn's, the send's, the action's; else 0. */
export function eventChatId(payload: JsonRecord, sources: EventChatSources): number {
  const message = isRecord(payload.message) ? payload.message : payload;
  return (
    firstPositive(payload.chatId, sources.workflow?.chatId, message.chat_id, sources.turnChatId, sources.sendChatId, sources.actionChatId) ?? 0
  );
}
