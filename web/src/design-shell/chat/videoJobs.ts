// Video sound-design turns: they run on in the sidecar after their socket is gone, so the panel
// follows them through the shown chat's stored answer and stops them with a "cancel" naming them.
import type { ChatMessage, ChatSessionMessages } from './chatTypes';
import { firstText, isRecord, recordFromJsonOrObject } from './jsonReaders';
import { parseMetadata } from './messageMetadata';
import type { TurnController } from './turnController';
import { loadCompositions } from './compositionLoading';
import { openFrameSocket, type FrameDispatcher } from './turnEventShared';

export const videoSkillId = 'video_sound_design';
const liveJobStatuses = new Set(['queued', 'running', 'cancelling']);

/** Whether a user message started a video sound-design turn. */
export function startsVideoJob(message: ChatMessage): boolean {
  if (message.role !== 'user') return false;
  const metadata = parseMetadata(message);
  const invocation = isRecord(metadata.skillInvocation) ? metadata.skillInvocation : recordFromJsonOrObject(metadata.skillInvocation);
  return firstText(invocation.skillId) === videoSkillId;
}

/** Stops the running video turn: the sidecar ends it and says so; nothing else changes here. */
export function stopVideoJob(ctl: TurnController, dispatch: FrameDispatcher): void {
  const { book } = ctl;
  const job = book.videoJob;
  if (!job) return;
  const chatId = job.chatId ?? book.turnChatId ?? ctl.state.activeChatId;
  const frame = JSON.stringify({ type: 'cancel', chatId, turnId: job.turnId });
  const socket = book.socket;
  if (socket && socket.readyState === WebSocket.OPEN) {
    socket.send(frame);
    return;
  }
  const refresh = () => ctl.invalidateMessages(chatId);
  openFrameSocket(ctl, (received, opened) => {
    if (received.event === 'cancelled' || received.event === 'error') opened?.close();
    else dispatch(ctl, received, null, opened);
  })
    .then((only) => {
      if (!only) return;
      if (only.readyState === WebSocket.OPEN) only.send(frame);
      else only.addEventListener('open', () => only.send(frame), { once: true });
      only.addEventListener('close', refresh, { once: true });
      only.addEventListener('error', refresh, { once: true });
    })
    .catch(refresh);
}

/** Follows the shown chat's video job from its stored answer while no socket is open. */
export function followVideoJob(ctl: TurnController, chatId: number, answer: ChatSessionMessages): void {
  const { book } = ctl;
  const socket = book.socket;
  if (socket && (socket.readyState === WebSocket.OPEN || socket.readyState === WebSocket.CONNECTING)) return;
  if (book.videoJob && book.videoJob.chatId !== null && book.videoJob.chatId > 0 && book.videoJob.chatId !== chatId) {
    book.videoJob = null;
    ctl.markTurn(false);
    ctl.update({ status: 'ready' });
  }
  const job = answer.videoSoundJob;
  if (!job || job.chatId !== chatId || !job.turnId || book.finishedVideoTurns.has(job.turnId)) return;
  if (book.turnActive && book.currentTurnId !== null && book.currentTurnId !== job.turnId) return;
  if (liveJobStatuses.has(job.status)) {
    book.videoJob = { chatId, turnId: job.turnId };
    book.currentTurnId = job.turnId;
    book.turnChatId = chatId;
    ctl.markTurn(true);
    ctl.update({ activeTurnId: job.turnId, status: 'thinking' });
    return;
  }
  if (book.videoJob?.turnId !== job.turnId) return;
  book.finishedVideoTurns.add(job.turnId);
  book.videoJob = null;
  ctl.markTurn(false);
  ctl.update({ status: 'ready' });
  ctl.invalidateSessions();
  void loadCompositions(ctl);
}
