// Clarifying questions: the events that raise and settle them, the answers the user sends, and
// the question still open in the stored messages.
import { clarificationFrame } from './chatClientFrames';
import type { ChatClarification, ChatMessage } from './chatTypes';
import { messageClarification, parseClarification } from './clarifications';
import { asRecord, firstPositive, firstText, isRecord, normalized, recordFromJsonOrObject, type JsonRecord } from './jsonReaders';
import { messageTurnId, readTurnTrace } from './messageMetadata';
import { placeholderStep, syntheticClarificationStepId, type ChatLanguage } from './stepModel';
import type { TurnController } from './turnController';
import { mergeLiveStep, openFrameSocket, socketFailedMessage, turnHasServerStage, type FrameDispatcher } from './turnEventShared';

const pick = (language: ChatLanguage, en: string, zh: string): string => (language === 'zh' ? zh : en);
const answeredStatuses = new Set(['answered', 'resolved', 'cancelled', 'canceled', 'completed', 'dismissed', 'already_answered']);

function syntheticStep(ctl: TurnController, turnId: string, status: string, detail: string) {
  const language = ctl.deps.language();
  return { id: syntheticClarificationStepId, kind: 'clarification', turnId, title: pick(language, 'Confirm a key detail', '确认关键信息'), detail, status };
}

export function handleClarificationRequired(ctl: TurnController, payload: JsonRecord, turnId: string): void {
  const { book, state } = ctl;
  const sourceMessageId = firstPositive(payload.sourceMessageId);
  const allMessages: ChatMessage[] = state.receivedMessages;
  const source =
    allMessages.find((message) => message.id === sourceMessageId) ??
    [...allMessages].reverse().find((message) => message.role === 'user' && messageTurnId(message) === turnId);
  const clarification = parseClarification(payload, {
    chatId: firstPositive(payload.chatId) ?? state.activeChatId ?? undefined,
    turnId,
    sourceMessageId: sourceMessageId ?? undefined,
    sourceText: source?.message,
  });
  if (!clarification) return;
  ctl.setOutput(clarification.chatId || book.turnChatId, false);
  book.turnChatId = null;
  const id = clarification.id;
  const otherPending = state.pendingClarification !== null && state.pendingClarification.id !== id;
  if (book.resolvedClarifications.has(id) || book.inFlightClarifications.has(id) || otherPending) return;
  book.currentTurnId = clarification.turnId;
  ctl.markTurn(false);
  ctl.update({
    activeTurnId: clarification.turnId,
    pendingClarification: clarification,
    clarificationBusy: false,
    compositionBusy: false,
    status: 'ready',
  });
  if (turnHasServerStage(ctl, clarification.turnId)) return;
  const language = ctl.deps.language();
  mergeLiveStep(
    ctl,
    clarification.turnId,
    placeholderStep(language, 'request-intent', 'completed', pick(language, 'The request is understood; one detail is still needed.', '已识别请求，需要补充一个关键信息。'), clarification.turnId),
  );
  mergeLiveStep(ctl, clarification.turnId, syntheticStep(ctl, clarification.turnId, 'needs_input', clarification.question));
}

export function handleClarificationResolved(ctl: TurnController, payload: JsonRecord, fallbackTurnId: string): void {
  const { book, state } = ctl;
  const inner = asRecord(payload.clarification);
  const id = firstText(inner.id, inner.clarificationId, payload.clarificationId, payload.id);
  if (!id) return;
  const pending = state.pendingClarification;
  const concernsView = pending?.id === id || (pending === null && book.inFlightClarifications.has(id));
  const wasInFlight = book.inFlightClarifications.has(id);
  book.resolvedClarifications.add(id);
  book.inFlightClarifications.delete(id);
  book.cancelledClarifications.delete(id);
  if (pending?.id === id) ctl.update({ pendingClarification: null, clarificationBusy: false });
  else if (wasInFlight) ctl.update({ clarificationBusy: false });
  const chatId = firstPositive(payload.chatId, pending?.chatId) ?? state.activeChatId;
  if (concernsView) {
    const turnId = firstText(payload.turnId, fallbackTurnId, pending?.turnId, book.currentTurnId);
    const status = normalized(firstText(inner.status, payload.status));
    if (turnId) {
      ctl.update({ activeTurnId: turnId });
      if (!turnHasServerStage(ctl, turnId)) {
        const detail =
          firstText(payload.detail, inner.detail) ||
          pick(ctl.deps.language(), 'Choice received; continuing the original request.', '已收到选择，继续处理原请求。');
        mergeLiveStep(ctl, turnId, syntheticStep(ctl, turnId, 'completed', detail));
      }
    }
    if (status.includes('cancel') || status === 'already_answered') {
      ctl.markTurn(false);
      ctl.update({ status: 'ready' });
    } else {
      if (turnId) book.currentTurnId = turnId;
      ctl.markTurn(true);
      ctl.update({ compositionBusy: true, status: 'thinking' });
    }
  }
  ctl.refetchMessages(chatId);
}

/** Ends an answer that was being sent (socket closed, "cancelled", "error"): the question stays open. */
export function finishClarificationRequest(ctl: TurnController, given: ChatClarification | null): boolean {
  const { book, state } = ctl;
  const clarification = state.pendingClarification ?? given;
  if (!clarification || !book.inFlightClarifications.has(clarification.id)) return false;
  book.inFlightClarifications.delete(clarification.id);
  book.resolvedClarifications.delete(clarification.id);
  book.cancelledClarifications.delete(clarification.id);
  ctl.markTurn(false);
  ctl.update({ compositionBusy: false, clarificationBusy: false });
  const ownChat = clarification.chatId > 0 ? clarification.chatId : null;
  if ((ownChat === null || state.activeChatId === null || ownChat === state.activeChatId) && (state.pendingClarification === null || state.pendingClarification.id === clarification.id)) {
    ctl.update({ pendingClarification: clarification });
  }
  ctl.refetchMessages(ownChat ?? state.activeChatId);
  return true;
}

/** Sends an answer (an option id) or a cancel (null) for the pending question. */
export async function answerClarification(ctl: TurnController, optionId: string | null, dispatch: FrameDispatcher): Promise<void> {
  const { book, state } = ctl;
  const clarification = state.pendingClarification;
  if (!clarification || state.clarificationBusy || book.turnActive) return;
  if (book.resolvedClarifications.has(clarification.id) || book.inFlightClarifications.has(clarification.id)) return;
  if (optionId !== null && !clarification.options.some((option) => option.id === optionId)) return;
  book.inFlightClarifications.add(clarification.id);
  if (optionId === null) book.cancelledClarifications.add(clarification.id);
  else book.cancelledClarifications.delete(clarification.id);
  book.currentTurnId = clarification.turnId;
  ctl.markTurn(true);
  ctl.update({ clarificationBusy: true, activeTurnId: clarification.turnId });
  const frame = JSON.stringify(clarificationFrame(clarification, clarification.chatId || (state.activeChatId ?? 0), optionId));

  let socket = book.socket;
  if (!socket || (socket.readyState !== WebSocket.OPEN && socket.readyState !== WebSocket.CONNECTING)) {
    try {
      socket = await openFrameSocket(ctl, (received, opened) => dispatch(ctl, received, clarification.turnId, opened));
    } catch (failure) {
      if (finishClarificationRequest(ctl, clarification)) ctl.update({ status: 'ready' });
      ctl.toast(failure instanceof Error ? failure.message : String(failure));
      return;
    }
    if (!socket) return;
    book.socket = socket;
  }
  const active = socket;
  // The socket went before the turn it carries ended: while the answer was out, the question stays
  // open; once the answer was accepted, the continued turn ends, and the user is told.
  const dropped = () => {
    if (finishClarificationRequest(ctl, clarification)) {
      ctl.update({ status: 'ready' });
      return;
    }
    if (book.socket !== active || !book.turnActive || book.currentTurnId !== clarification.turnId) return;
    book.socket = null;
    ctl.markTurn(false);
    ctl.endOutput();
    ctl.update({ compositionBusy: false, clarificationBusy: false, status: 'error' });
    ctl.refetchMessages(clarification.chatId > 0 ? clarification.chatId : ctl.state.activeChatId);
    ctl.toast(socketFailedMessage);
  };
  const sendNow = () => active.send(frame);
  if (active.readyState === WebSocket.OPEN) sendNow();
  else active.addEventListener('open', sendNow, { once: true });
  active.addEventListener('close', dropped, { once: true });
  active.addEventListener('error', dropped, { once: true });
}

/**
 * Keeps the pending question in step with the shown chat's stored messages: a question answered
 * meanwhile is dropped, and the newest open one stored with a user message becomes pending.
 */
export function syncStoredClarification(ctl: TurnController, chatId: number, messages: readonly ChatMessage[]): void {
  const { book } = ctl;
  const isOpen = (clarification: ChatClarification) => !book.resolvedClarifications.has(clarification.id);
  const newestUser = [...messages].reverse().find((message) => message.role === 'user' && message.chat_id === chatId);
  const stored = newestUser ? messageClarification(newestUser) : null;
  const candidate = stored && isOpen(stored) ? stored : null;

  let pending = ctl.state.pendingClarification;
  if (pending && ((pending.chatId > 0 && pending.chatId !== chatId) || !isOpen(pending))) {
    pending = null;
    ctl.update({ pendingClarification: null });
  }
  if (pending) {
    const current = pending;
    const own =
      messages.find((message) => current.sourceMessageId !== undefined && message.id === current.sourceMessageId) ??
      messages.find((message) => message.role === 'user' && messageTurnId(message) === current.turnId);
    const trace = own ? readTurnTrace(own) : {};
    const record = [trace.pendingClarification, trace.pending_clarification, trace.clarification].map((value) => recordFromJsonOrObject(value)).find((value) => isRecord(value) && Object.keys(value).length > 0);
    if (record && firstText(record.id, record.clarificationId) === current.id && answeredStatuses.has(normalized(record.status))) {
      book.resolvedClarifications.add(current.id);
      book.inFlightClarifications.delete(current.id);
      book.cancelledClarifications.delete(current.id);
      ctl.markTurn(false);
      ctl.update({ pendingClarification: null, clarificationBusy: false });
      pending = null;
    }
  }
  if (!pending && candidate) ctl.update({ pendingClarification: candidate });
}
