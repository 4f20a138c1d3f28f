// The events of a turn in the shown chat: messages, status, the streamed answer, plans and
// workflows, steps, cancellation and errors. Sound and clarification events have files of their own.
import type { ChatWorkflow } from './chatTypes';
import { isChatMessageRecord, messageTurnId } from './messageMetadata';
import { firstPositive, firstText, normalized, type JsonRecord } from './jsonReaders';
import { parseStep } from './stepModel';
import type { TurnController } from './turnController';
import { frameTurnId, isWorkflowErrorCode, mergeLiveStep, receiveMessage, type FrameContext, type FrameDispatcher } from './turnEventShared';
import type { ServerFrame } from './turnFrameAcceptance';
import { isWorkflowLive, parseWorkflow } from './workflowModel';
import { autoExecutePlan } from './planActions';
import { startsVideoJob } from './videoJobs';
import { handleSoundIntent, handleSoundComposition, handleSoundIntentClear } from './soundEvents';
import { finishClarificationRequest, handleClarificationRequired, handleClarificationResolved } from './clarificationEvents';

export const chatRequestFailedMessage = 'Chat request failed.';

const workingStates = new Set(['thinking', 'understanding', 'searching', 'arranging']);

/** A turn ends with the workflow's status (the end of an answer, "turn.done", "status" ready). */
function endTurnWithWorkflowStatus(ctl: TurnController): void {
  ctl.markTurn(false);
  ctl.update({ compositionBusy: false, status: ctl.workflowStatus() });
}

function handleWorkflowEvent(ctl: TurnController, event: string, payload: JsonRecord, chatId: number): void {
  const workflow = parseWorkflow(payload);
  if (workflow) {
    if (!ctl.adoptWorkflow(workflow)) return;
    ctl.channel.post(ctl.state.workflow as ChatWorkflow);
  }
  if (event === 'workflow.start' || event === 'workflow.progress') {
    // The action is no longer in flight, but its chat stays the action's until the workflow ends.
    ctl.book.actionInFlight = false;
    ctl.update({ workflowActionPending: false });
    ctl.update({ status: workflow ? ctl.workflowStatus(workflow) : 'executing' });
    return;
  }
  if (event === 'workflow.done') {
    if (isChatMessageRecord(payload.message)) receiveMessage(ctl, payload.message);
    ctl.clearAction();
    ctl.markTurn(false);
    ctl.update({ status: ctl.workflowStatus(workflow ?? ctl.state.workflow) });
    ctl.refetchSessions();
    ctl.invalidateMessages(workflow?.chatId ?? (chatId > 0 ? chatId : null));
    return;
  }
  // workflow.cancelled
  if (!workflow) ctl.update({ workflow: null });
  ctl.clearAction();
  ctl.markTurn(false);
  ctl.update({ compositionBusy: false, status: workflow ? ctl.workflowStatus(workflow) : 'ready' });
  ctl.invalidateMessages(chatId > 0 ? chatId : null);
}

function handleError(ctl: TurnController, payload: JsonRecord, chatId: number): void {
  const { book } = ctl;
  const workflow = parseWorkflow(payload);
  if (workflow && !ctl.adoptWorkflow(workflow)) return;
  const errorChat = workflow?.chatId ?? (chatId > 0 ? chatId : null) ?? book.actionChatId ?? ctl.state.activeChatId;
  const code = firstText(payload.code);
  const workflowRelated = book.actionChatId !== null || isWorkflowErrorCode(code);
  book.actionInFlight = false;
  ctl.update({ workflowActionPending: false });
  if (workflowRelated) {
    ctl.refetchMessages(errorChat);
    if (errorChat !== ctl.state.activeChatId) {
      book.actionChatId = null;
      return;
    }
    book.actionChatId = null;
  }
  finishClarificationRequest(ctl, null);
  ctl.markTurn(false);
  ctl.endOutput();
  ctl.update({ status: workflow ? ctl.workflowStatus(workflow) : 'error', compositionBusy: false, clarificationBusy: false });
  ctl.toast(firstText(payload.message) || chatRequestFailedMessage);
}

function handleCancelled(ctl: TurnController, chatId: number): void {
  const { book, state } = ctl;
  ctl.invalidateMessages(book.videoJob?.chatId ?? (chatId > 0 ? chatId : null));
  const pending = state.pendingClarification;
  ctl.update({ streamText: '', status: 'ready', compositionBusy: false, clarificationBusy: false });
  if (pending && book.cancelledClarifications.has(pending.id)) {
    book.resolvedClarifications.add(pending.id);
    book.inFlightClarifications.delete(pending.id);
    book.cancelledClarifications.delete(pending.id);
    ctl.update({ pendingClarification: null });
  } else {
    finishClarificationRequest(ctl, null);
  }
  ctl.markTurn(false);
  ctl.endOutput();
  ctl.closeSocket();
}

export function handleShownEvent(ctl: TurnController, frame: ServerFrame, chatId: number, context: FrameContext, dispatch: FrameDispatcher): void {
  const { event, payload } = frame;
  const turnId = frameTurnId(ctl, firstText(payload.turnId, payload.clientTurnId), context);
  switch (event) {
    case 'session':
      return;
    case 'message': {
      if (!isChatMessageRecord(payload)) return;
      const messageTurn = messageTurnId(payload) || turnId;
      if (messageTurn && startsVideoJob(payload)) ctl.book.videoJob = { chatId: payload.chat_id, turnId: messageTurn };
      receiveMessage(ctl, payload);
      if (messageTurn) {
        ctl.update((state) => ({ messageTurnIds: { ...state.messageTurnIds, [String(payload.id)]: messageTurn }, activeTurnId: messageTurn }));
      }
      ctl.invalidateAssets();
      ctl.invalidateSessions();
      return;
    }
    case 'status': {
      const state = normalized(payload.state);
      if (workingStates.has(state)) ctl.update({ status: 'thinking' });
      else if (state === 'ready') endTurnWithWorkflowStatus(ctl);
      return;
    }
    case 'assistant.start':
      ctl.update({ streamText: '', status: 'receiving' });
      return;
    case 'assistant.delta':
      if (typeof payload.text === 'string') {
        const text = payload.text;
        ctl.update((state) => ({ streamText: state.streamText + text }));
      }
      return;
    case 'assistant.reset':
      ctl.update({ streamText: '', status: 'thinking' });
      return;
    case 'assistant.done':
      if (ctl.book.videoJob && ctl.book.videoJob.turnId === turnId) ctl.book.finishedVideoTurns.add(turnId);
      if (isChatMessageRecord(payload.message)) receiveMessage(ctl, payload.message);
      ctl.update({ streamText: '' });
      endTurnWithWorkflowStatus(ctl);
      ctl.endOutput();
      ctl.refetchSessions();
      if (!isWorkflowLive(ctl.state.workflow)) ctl.invalidateMessages(ctl.state.activeChatId);
      return;
    case 'turn.done': {
      const doneChat = firstPositive(payload.chatId);
      if (doneChat !== null && ctl.state.activeChatId !== null && doneChat !== ctl.state.activeChatId) return;
      endTurnWithWorkflowStatus(ctl);
      ctl.endOutput();
      if (!isWorkflowLive(ctl.state.workflow)) ctl.invalidateMessages(ctl.state.activeChatId);
      return;
    }
    case 'plan': {
      const workflow = parseWorkflow(payload);
      if (!workflow || !ctl.adoptWorkflow(workflow)) return;
      const adopted = ctl.state.workflow as ChatWorkflow;
      ctl.channel.post(adopted);
      ctl.markTurn(false);
      ctl.update({ compositionBusy: false, status: ctl.workflowStatus(adopted) });
      autoExecutePlan(ctl, adopted, context.socketTurnId, dispatch);
      return;
    }
    case 'timeline': {
      const step = parseStep(payload, turnId);
      if (!step || !turnId) return;
      mergeLiveStep(ctl, turnId, step);
      ctl.update({ activeTurnId: turnId });
      return;
    }
    case 'sound.intent':
      handleSoundIntent(ctl, payload, turnId);
      return;
    case 'sound.composition':
    case 'composition.created':
      handleSoundComposition(ctl, payload, turnId);
      return;
    case 'sound.intent.clear':
      handleSoundIntentClear(ctl, payload, turnId);
      return;
    case 'clarification.required':
      handleClarificationRequired(ctl, payload, turnId);
      return;
    case 'clarification.resolved':
      handleClarificationResolved(ctl, payload, turnId);
      return;
    case 'workflow.start':
    case 'workflow.progress':
    case 'workflow.done':
    case 'workflow.cancelled':
      handleWorkflowEvent(ctl, event, payload, chatId);
      return;
    case 'cancelled':
      handleCancelled(ctl, chatId);
      return;
    case 'error':
      handleError(ctl, payload, chatId);
      return;
    default:
      return;
  }
}

