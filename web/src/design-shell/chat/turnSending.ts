// Starting and stopping a turn: the refusals, the socket of each turn and its end.
import { cancelPlanFrame, sendFrame } from './chatClientFrames';
import type { ChatSendOptions } from './chatControllerTypes';
import { newClientTurnId } from './chatIds';
import { chatLocale } from './chatOutputState';
import { requestPlaceholderStep } from './stepModel';
import type { TurnController } from './turnController';
import { handleFrame } from './turnEventHandler';
import { openFrameSocket, socketFailedMessage } from './turnEventShared';
import { parseWorkflow } from './workflowModel';
import type { ChatWorkflow } from './chatTypes';
import { stopVideoJob, videoSkillId } from './videoJobs';

const errorMessage = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));

/** Why a send is refused now, or null when it may go. */
export function sendRefused(ctl: TurnController, text: string, options: ChatSendOptions): boolean {
  const { state, book } = ctl;
  const hasAttachment = (options.audioAttachments?.length ?? 0) > 0;
  if (text.trim() === '' && !options.skill && !hasAttachment) return true;
  if (state.pendingClarification !== null || book.turnActive) return true;
  if (state.workflow?.status === 'running') return true;
  if (book.actionInFlight || book.actionChatId !== null) return true;
  return ['connecting', 'thinking', 'receiving', 'executing'].includes(state.status);
}

export async function sendTurn(ctl: TurnController, text: string, options: ChatSendOptions = {}): Promise<string | null> {
  if (sendRefused(ctl, text, options)) return null;
  const { state, book, deps } = ctl;
  const turnId = newClientTurnId();
  const chatId = state.activeChatId;
  const frame = sendFrame({
    chatId,
    text,
    mode: options.mode,
    skill: options.skill,
    audioAttachments: options.audioAttachments,
    locale: chatLocale(deps.language()),
    clientTurnId: turnId,
    databaseIds: deps.databaseIds(),
  });
  book.lastSend = { turnId, originKey: state.conversationKey, chatId };
  const planToCancel: ChatWorkflow | null = state.workflow?.status === 'staged' ? state.workflow : null;
  book.lastSentTurnId = turnId;
  book.autoExecutedWorkflowIds.clear();
  book.videoJob = options.skill?.id === videoSkillId ? { chatId, turnId } : null;
  book.currentTurnId = turnId;
  book.turnChatId = chatId;
  ctl.setOutput(chatId, true);
  ctl.markTurn(true);
  const composing = options.mode === 'sound_composition' || options.skill?.id === 'sound_composition';
  ctl.update((current) => ({
    newChatMode: chatId === null ? true : current.newChatMode,
    activeTurnId: turnId,
    status: 'connecting',
    workflow: null,
    liveSteps: { ...current.liveSteps, [turnId]: [requestPlaceholderStep(deps.language(), turnId)] },
    compositionBusy: composing ? true : current.compositionBusy,
  }));

  ctl.closeSocket();
  let opened: WebSocket | null;
  try {
    opened = await openFrameSocket(ctl, (received, from) => {
      if (received.event === 'workflow.cancelled' && planToCancel) {
        const cancelled = parseWorkflow(received.payload);
        if (cancelled && cancelled.workflowId === planToCancel.workflowId) return;
      }
      handleFrame(ctl, received, turnId, from);
    });
  } catch (failure) {
    if (book.currentTurnId === turnId) turnFailed(ctl, turnId, errorMessage(failure));
    return null;
  }
  if (!opened) return null;
  const socket = opened;
  if (book.currentTurnId !== turnId) {
    socket.close();
    return null;
  }
  book.socket = socket;
  const start = () => {
    if (planToCancel) socket.send(JSON.stringify(cancelPlanFrame(planToCancel)));
    socket.send(JSON.stringify(frame));
  };
  if (socket.readyState === WebSocket.OPEN) start();
  else
    socket.addEventListener('open', () => {
      if (book.currentTurnId === turnId && book.socket === socket) start();
    });
  socket.addEventListener('close', () => {
    if (book.socket !== socket || book.currentTurnId !== turnId) return;
    book.socket = null;
    if (book.videoJob?.turnId === turnId) ctl.invalidateMessages(book.lastSend?.chatId ?? null);
    ctl.markTurn(false);
    ctl.endOutput();
    ctl.update((current) => ({
      compositionBusy: false,
      status: ['receiving', 'connecting', 'thinking'].includes(current.status) ? 'ready' : current.status,
    }));
  });
  socket.addEventListener('error', () => {
    // Once the turn has ended the socket may stay open (a plan runs on it); its later failure,
    // such as a sidecar restart, is not a failure of the turn.
    if (book.currentTurnId === turnId && book.turnActive) turnFailed(ctl, turnId, socketFailedMessage);
  });
  return turnId;
}

/** A socket error or a failed open of the turn's socket. */
function turnFailed(ctl: TurnController, turnId: string, message: string): void {
  const send = ctl.book.lastSend;
  ctl.markTurn(false);
  ctl.endOutput();
  const atOrigin = send !== null && send.turnId === turnId && send.originKey === ctl.state.conversationKey;
  ctl.update({ compositionBusy: false, status: atOrigin ? 'error' : ctl.workflowStatus() });
  ctl.toast(message);
}

/** Stops the running turn. */
export function stopTurn(ctl: TurnController): void {
  const { book } = ctl;
  if (book.videoJob) {
    stopVideoJob(ctl, handleFrame);
    return;
  }
  const socket = book.socket;
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify({ type: 'cancel' }));
  ctl.closeSocket();
  book.currentTurnId = null;
  ctl.markTurn(false);
  const actionOwner = book.turnChatId ?? book.actionChatId ?? ctl.state.activeChatId;
  if (book.actionChatId !== null && book.actionChatId === actionOwner) ctl.clearAction();
  ctl.endOutput();
  ctl.update({ streamText: '', compositionBusy: false, status: 'ready' });
}
