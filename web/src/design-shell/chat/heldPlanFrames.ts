// Frames of a plan whose socket the controller let go (for a new turn or another chat) while
// another turn runs: they tell of that plan alone. Its chat's cache, the other windows and, when
// the plan's chat is shown, its workflow follow; the running turn is left as it is.
import { writeMessageToCache, writeWorkflowToCache } from './chatMessageCache';
import { firstPositive, firstText, isRecord } from './jsonReaders';
import { isChatMessageRecord } from './messageMetadata';
import type { TurnController } from './turnController';
import type { ServerFrame } from './turnFrameAcceptance';
import { parseWorkflow } from './workflowModel';

/** The frames after which a plan's socket has nothing more to say. */
export const planEndingEvents: ReadonlySet<string> = new Set(['workflow.done', 'workflow.cancelled', 'error', 'cancelled']);

/** Whether the frame of a let-go plan socket is handled here: while another turn runs. */
export function reportsHeldPlanAlone(ctl: TurnController): boolean {
  return ctl.book.turnActive && ctl.book.currentTurnId !== null;
}

export function handleHeldPlanFrame(ctl: TurnController, frame: ServerFrame, planChatId: number): void {
  const { event, payload } = frame;
  const workflow = parseWorkflow(payload);
  const chatId = firstPositive(payload.chatId, workflow?.chatId) ?? planChatId;
  const record = isChatMessageRecord(payload) ? payload : isRecord(payload.message) && isChatMessageRecord(payload.message) ? payload.message : null;
  if (record) writeMessageToCache(ctl.deps.queryClient, chatId, record);
  if (workflow) {
    writeWorkflowToCache(ctl.deps.queryClient, workflow);
    ctl.channel.post(workflow);
    if (workflow.chatId === ctl.state.activeChatId) ctl.adoptWorkflow(workflow);
  }
  if (!planEndingEvents.has(event)) return;
  ctl.setOutput(chatId, false);
  if (ctl.book.actionChatId === chatId) ctl.clearAction();
  if (event === 'error' && chatId === ctl.state.activeChatId) ctl.toast(firstText(payload.message) || 'Chat request failed.');
  ctl.refetchMessages(chatId);
  ctl.invalidateSessions();
}
