// The first stage of every socket frame: turn filter, the "session" event and chat attribution;
// then the frame goes to the shown chat's handlers or is treated as another chat's.
import type { LastSend, TurnController } from './turnController';
import { dropsFrame, eventChatId, type ServerFrame } from './turnFrameAcceptance';
import { handleForeignEvent } from './foreignEvents';
import { handleHeldPlanFrame, planEndingEvents, reportsHeldPlanAlone } from './heldPlanFrames';
import { handleShownEvent } from './shownEvents';
import { firstPositive, firstText } from './jsonReaders';
import { parseWorkflow } from './workflowModel';
import type { FrameContext } from './turnEventShared';

/** The dispatcher of every socket frame; handlers that open sockets of their own are given it. */
export function handleFrame(ctl: TurnController, frame: ServerFrame, socketTurnId: string | null, socket: WebSocket | null): void {
  const { book } = ctl;
  if (book.disposed) return;
  // A socket the controller left while its plan runs still reports that plan, whatever turn is
  // current; while another turn runs, its frames touch only the plan, never that turn.
  const plan = socket ? book.planSockets.get(socket) : undefined;
  const left = plan !== undefined && socket !== book.socket;
  if (left && reportsHeldPlanAlone(ctl)) handleHeldPlanFrame(ctl, frame, plan);
  else {
    const turnFilter = left ? null : socketTurnId;
    if (dropsFrame(turnFilter, book.currentTurnId, frame.payload)) return;
    handleAcceptedFrame(ctl, frame, turnFilter, socket);
  }
  if (socket && plan !== undefined && planEndingEvents.has(frame.event)) ctl.planEnded(socket);
}

function handleAcceptedFrame(ctl: TurnController, frame: ServerFrame, socketTurnId: string | null, socket: WebSocket | null): void {
  const { book } = ctl;
  const context: FrameContext = { socketTurnId, socket };
  const send = book.lastSend && (book.lastSend.turnId === socketTurnId || book.lastSend.turnId === book.currentTurnId) ? book.lastSend : null;
  const { payload } = frame;

  if (frame.event === 'session') {
    const chatId = firstPositive(payload.chatId);
    if (chatId !== null && !acceptSession(ctl, chatId, firstText(payload.turnId, payload.clientTurnId), context, send)) return;
  }

  const workflow = parseWorkflow(payload);
  const chatId = eventChatId(payload, {
    workflow,
    turnChatId: book.turnChatId,
    sendChatId: send?.chatId ?? null,
    actionChatId: book.actionChatId,
  });
  const atOrigin = send !== null && send.originKey === ctl.state.conversationKey;
  if (chatId > 0 && ctl.state.activeChatId === null && book.turnChatId === null && book.turnActive && atOrigin) {
    book.turnChatId = chatId;
    ctl.update({ activeChatId: chatId, newChatMode: false });
    ctl.setOutput(chatId, true);
  }
  const shown = ctl.state.activeChatId;
  const foreign = (chatId > 0 && chatId !== shown) || (chatId === 0 && send !== null && !atOrigin);
  if (foreign) handleForeignEvent(ctl, frame, chatId);
  else handleShownEvent(ctl, frame, chatId, context, handleFrame);
}

/** The sidecar accepted a turn in `chatId`. Answers whether handling goes on. */
function acceptSession(
  ctl: TurnController,
  chatId: number,
  payloadTurn: string,
  context: FrameContext,
  lastSend: LastSend | null,
): boolean {
  const { book } = ctl;
  const turnId = payloadTurn || context.socketTurnId || lastSend?.turnId || '';
  ctl.update({ acceptedTurnId: turnId });
  if (lastSend) {
    ctl.update({ acceptedTurn: { turnId, originKey: lastSend.originKey, chatId } });
    book.chatOriginKeys.set(chatId, lastSend.originKey);
    lastSend.chatId = chatId;
  }
  if (book.videoJob && book.videoJob.turnId === turnId) {
    book.videoJob.chatId = chatId;
  }
  const atOrigin = lastSend ? lastSend.originKey === ctl.state.conversationKey : ctl.state.activeChatId === chatId;
  book.turnChatId = chatId;
  ctl.setOutput(chatId, true);
  if (atOrigin) {
    ctl.update({ activeChatId: chatId, newChatMode: false });
    return true;
  }
  if (ctl.state.activeChatId !== chatId) {
    ctl.invalidateAssets();
    ctl.invalidateSessions();
    return false;
  }
  return true;
}
