// Which chat the panel shows: opening one, starting a new one, the automatic opening of the
// latest, deleted chats, and what the shown chat's stored answer brings (workflow, compositions).
import { chatQueryKeys } from './chatQueries';
import type { ChatControllerState } from './chatControllerTypes';
import type { ChatSessionMessages, ChatSessionSummary } from './chatTypes';
import type { TurnController } from './turnController';
import { workflowRank, workflowSupersedes } from './workflowModel';
import { writeWorkflowToCache } from './chatMessageCache';
import { syncStoredClarification } from './clarificationEvents';
import { followVideoJob } from './videoJobs';

const clearedView = (): Partial<ChatControllerState> => ({
  receivedMessages: [],
  streamText: '',
  liveSteps: {},
  activeTurnId: null,
  messageTurnIds: {},
  pendingClarification: null,
  clarificationBusy: false,
  compositions: [],
  compositionBusy: false,
  workflowActionPending: false,
});

/** A running turn keeps its socket; otherwise the socket is closed and the turn forgotten. */
function leaveTurn(ctl: TurnController): boolean {
  const { book } = ctl;
  if (book.turnActive || book.actionChatId !== null || ctl.state.workflow?.status === 'running') return false;
  ctl.closeSocket();
  book.currentTurnId = null;
  return true;
}

function clearViewBookkeeping(ctl: TurnController): void {
  const { book } = ctl;
  book.inFlightClarifications.clear();
  book.cancelledClarifications.clear();
  book.actionInFlight = false;
  book.actionChatId = null;
  book.compositionLoadVersion += 1;
}

export function openSession(ctl: TurnController, chatId: number): void {
  if (!(Number.isFinite(chatId) && chatId > 0)) return;
  const { book, deps } = ctl;
  leaveTurn(ctl);
  clearViewBookkeeping(ctl);
  const cached = deps.queryClient.getQueryData<ChatSessionMessages>(chatQueryKeys.messages(chatId));
  const workflow = cached?.workflow ?? null;
  ctl.update({
    ...clearedView(),
    conversationKey: book.chatOriginKeys.get(chatId) ?? `chat:${chatId}`,
    newChatMode: false,
    activeChatId: chatId,
    workflow,
    status: book.turnActive ? 'thinking' : ctl.workflowStatus(workflow),
  });
  ctl.invalidateMessages(chatId);
  ctl.invalidateSessions();
}

export function startNewChat(ctl: TurnController): void {
  const { book } = ctl;
  leaveTurn(ctl);
  clearViewBookkeeping(ctl);
  book.newChatCounter += 1;
  ctl.update({
    ...clearedView(),
    conversationKey: `new:${book.newChatCounter}`,
    newChatMode: true,
    activeChatId: null,
    workflow: null,
    status: book.turnActive ? 'thinking' : 'ready',
  });
}

/** Shows the latest session when nothing is shown, nothing runs and the panel is not set to a new chat. */
export function autoOpenLatest(ctl: TurnController, sessions: readonly ChatSessionSummary[]): void {
  const { state, book } = ctl;
  if (state.newChatMode || state.activeChatId !== null || book.turnActive || sessions.length === 0) return;
  const chatId = sessions[0]?.id;
  if (chatId === undefined) return;
  book.chatOriginKeys.set(chatId, state.conversationKey);
  const key = state.conversationKey;
  openSession(ctl, chatId);
  ctl.update({ conversationKey: key });
}

export function chatDeleted(ctl: TurnController, chatId: number): void {
  const { book, deps, state } = ctl;
  deps.queryClient.removeQueries({ queryKey: chatQueryKeys.messages(chatId), exact: true });
  ctl.invalidateSessions();
  if (state.activeChatId !== chatId) return;
  const nothingRuns = !book.turnActive && book.actionChatId === null;
  if (book.turnChatId === chatId || book.actionChatId === chatId || nothingRuns) {
    ctl.closeSocket();
    book.currentTurnId = null;
    ctl.markTurn(false);
  }
  if (book.actionChatId === chatId) ctl.clearAction();
  startNewChat(ctl);
}

/** The shown chat's stored answer: its workflow is adopted unless ours is newer; its open question is followed. */
export function applyMessagesAnswer(ctl: TurnController, chatId: number, answer: ChatSessionMessages): void {
  const { state, book, deps } = ctl;
  if (state.activeChatId !== chatId) return;
  const incoming = answer.workflow;
  if (incoming && incoming.chatId === chatId) {
    const current = state.workflow;
    const keepCurrent =
      (current !== null && current.chatId === chatId && !workflowSupersedes(current, incoming)) ||
      (current !== null && book.actionInFlight && current.workflowId === incoming.workflowId && workflowRank(incoming) <= workflowRank(current));
    if (keepCurrent && current) {
      writeWorkflowToCache(deps.queryClient, current);
    } else if (ctl.adoptWorkflow(incoming) && !book.turnActive) {
      ctl.update({ status: ctl.workflowStatus() });
    }
  }
  syncStoredClarification(ctl, chatId, answer.messages);
  followVideoJob(ctl, chatId, answer);
}
