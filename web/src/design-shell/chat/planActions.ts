// Executing or cancelling the staged plan of the shown chat, and its automatic execution right
// after the turn that proposed it.
import { cancelPlanFrame, executePlanFrame } from './chatClientFrames';
import { chatQueryKeys } from './chatQueries';
import type { ChatSessionMessages, ChatWorkflow } from './chatTypes';
import { trimmedText } from './jsonReaders';
import type { ChatLanguage } from './stepModel';
import type { TurnController } from './turnController';
import { openFrameSocket, type FrameDispatcher } from './turnEventShared';

const pick = (language: ChatLanguage, en: string, zh: string): string => (language === 'zh' ? zh : en);

export const planToasts = {
  unavailable: (language: ChatLanguage) => pick(language, 'This task is no longer available. Send your request again.', '该任务已失效，请重新发送请求。'),
  changed: (language: ChatLanguage) => pick(language, 'The task changed. Send your request again.', '任务状态已变化，请重新发送请求。'),
  cannotStart: (language: ChatLanguage) => pick(language, 'The task could not start. Send your request again.', '无法启动任务，请重新发送请求。'),
};

export async function runPlanAction(ctl: TurnController, execute: boolean, dispatch: FrameDispatcher): Promise<void> {
  const { book, deps } = ctl;
  const chatId = ctl.state.activeChatId;
  let workflow = ctl.state.workflow;
  if (chatId === null || !workflow || workflow.chatId !== chatId || workflow.status !== 'staged' || book.actionInFlight) return;
  const language = deps.language();
  if (!trimmedText(workflow.workflowId) || !trimmedText(workflow.planFingerprint)) {
    ctl.toast(planToasts.unavailable(language));
    return;
  }
  book.actionInFlight = true;
  book.actionChatId = chatId;
  ctl.update({ workflowActionPending: true });
  const cleared = () => {
    if (book.actionChatId === chatId) ctl.clearAction();
  };

  if (execute) {
    const shown = workflow;
    let answer: ChatSessionMessages;
    try {
      answer = await deps.queryClient.fetchQuery({ queryKey: chatQueryKeys.messages(chatId), queryFn: () => deps.fetchMessages(chatId), staleTime: 0 });
    } catch (failure) {
      cleared();
      ctl.toast(failure instanceof Error ? failure.message : String(failure));
      return;
    }
    const fresh = answer.workflow;
    if (
      !fresh ||
      fresh.status !== 'staged' ||
      fresh.workflowId !== shown.workflowId ||
      fresh.planFingerprint !== shown.planFingerprint ||
      ctl.state.activeChatId !== chatId ||
      ctl.state.workflow?.workflowId !== shown.workflowId
    ) {
      cleared();
      ctl.toast(planToasts.changed(language));
      return;
    }
    ctl.adoptWorkflow(fresh);
    workflow = fresh;
    if (fresh.canExecute === false || !trimmedText(fresh.confirmationToken)) {
      cleared();
      ctl.toast(planToasts.cannotStart(language));
      return;
    }
  }
  sendPlanFrame(ctl, chatId, workflow, execute, dispatch);
}

function sendPlanFrame(ctl: TurnController, chatId: number, workflow: ChatWorkflow, execute: boolean, dispatch: FrameDispatcher): void {
  const { book } = ctl;
  const frame = JSON.stringify(execute ? executePlanFrame(workflow) : cancelPlanFrame(workflow));
  const ended = () => {
    if (book.actionChatId === chatId) ctl.clearAction();
    // A turn running meanwhile (a plan's socket is let go for it) keeps its own status.
    if (ctl.state.activeChatId === chatId && !book.turnActive) ctl.update({ status: ctl.workflowStatus() });
    ctl.refetchMessages(chatId);
  };
  const afterSend = (socket: WebSocket) => {
    if (!execute) return;
    ctl.holdPlanSocket(socket, chatId);
    ctl.update({ status: 'executing' });
  };
  const current = book.socket;
  if (current && (current.readyState === WebSocket.OPEN || current.readyState === WebSocket.CONNECTING)) {
    if (current.readyState === WebSocket.OPEN) current.send(frame);
    else current.addEventListener('open', () => current.send(frame), { once: true });
    current.addEventListener('close', ended, { once: true });
    current.addEventListener('error', ended, { once: true });
    afterSend(current);
    return;
  }
  openFrameSocket(ctl, (received, opened) => dispatch(ctl, received, null, opened))
    .then((socket) => {
      if (!socket) return;
      book.socket = socket;
      if (socket.readyState === WebSocket.OPEN) socket.send(frame);
      else socket.addEventListener('open', () => socket.send(frame), { once: true });
      socket.addEventListener('close', ended, { once: true });
      socket.addEventListener('error', ended, { once: true });
      afterSend(socket);
    })
    .catch((failure: unknown) => {
      ended();
      ctl.toast(failure instanceof Error ? failure.message : String(failure));
    });
}

/** Executes a plan of the turn just sent, at most once per workflow and send. */
export function autoExecutePlan(ctl: TurnController, workflow: ChatWorkflow, socketTurnId: string | null, dispatch: FrameDispatcher): void {
  const { book } = ctl;
  const turnId = workflow.turnId || socketTurnId;
  const workflowId = workflow.workflowId ?? '';
  if (!turnId || turnId !== book.lastSentTurnId || turnId !== book.currentTurnId) return;
  if (workflow.status !== 'staged' || book.autoExecutedWorkflowIds.has(workflowId)) return;
  book.autoExecutedWorkflowIds.add(workflowId);
  void runPlanAction(ctl, true, dispatch);
}
