// Events of a turn whose chat is no longer the shown one: they update that chat's cache and the
// sidebar's output marker only.
import type { TurnController } from './turnController';
import type { ServerFrame } from './turnFrameAcceptance';
import { isChatMessageRecord } from './messageMetadata';
import { firstText, isRecord } from './jsonReaders';
import { isWorkflowErrorCode } from './turnEventShared';
import { parseWorkflow } from './workflowModel';
import { writeMessageToCache, writeWorkflowToCache } from './chatMessageCache';

const turnEndingEvents = new Set([
  'assistant.done',
  'turn.done',
  'sound.composition',
  'composition.created',
  'workflow.done',
  'workflow.cancelled',
  'cancelled',
  'error',
  'clarification.required',
]);

export function handleForeignEvent(ctl: TurnController, frame: ServerFrame, chatId: number): void {
  const { event, payload } = frame;
  const { book, deps } = ctl;
  if (chatId > 0) {
    const record = isChatMessageRecord(payload) ? payload : isRecord(payload.message) && isChatMessageRecord(payload.message) ? payload.message : null;
    if (record) writeMessageToCache(deps.queryClient, chatId, record);
  }
  const workflow = parseWorkflow(payload);
  if (event === 'plan' && workflow) {
    writeWorkflowToCache(deps.queryClient, workflow);
    ctl.channel.post(workflow);
    ctl.markTurn(false);
    ctl.endOutput();
    ctl.update({ compositionBusy: false, status: ctl.workflowStatus() });
    return;
  }
  if (event.startsWith('workflow.')) {
    if (workflow) {
      writeWorkflowToCache(deps.queryClient, workflow);
      ctl.channel.post(workflow);
    }
    if (event === 'workflow.done' || event === 'workflow.cancelled') {
      ctl.setOutput(chatId, false);
      if (book.actionChatId === chatId) ctl.clearAction();
      if (book.turnChatId === chatId) book.turnChatId = null;
    }
    ctl.invalidateMessages(chatId);
    ctl.invalidateSessions();
    return;
  }
  if (event === 'error' && isWorkflowErrorCode(firstText(payload.code))) ctl.refetchMessages(chatId);
  if (event === 'error' && book.actionChatId !== null && book.actionChatId === chatId) {
    ctl.clearAction();
    ctl.refetchMessages(chatId);
    return;
  }
  if (event === 'message') {
    ctl.invalidateAssets();
    ctl.invalidateSessions();
    ctl.invalidateMessages(chatId);
  }
  if (turnEndingEvents.has(event)) {
    ctl.setOutput(chatId > 0 ? chatId : book.turnChatId, false);
    book.turnChatId = null;
    if ((event === 'cancelled' || event === 'error') && book.actionChatId === chatId) ctl.clearAction();
    ctl.markTurn(false);
    ctl.update({ compositionBusy: false, status: 'ready' });
    ctl.invalidateMessages(chatId);
    ctl.invalidateSessions();
  }
}
