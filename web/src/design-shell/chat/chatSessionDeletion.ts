// Tells every window that a chat session was deleted: a window event for this page and a
// broadcast for the others. A window ignores its own broadcast (it has its window event).
import { emitPageEvent, listenPageChannel, listenPageEvent, pageChannels, pageEvents, postToPageChannel } from '../../desktopShell/pageEvents';
import { chatPageOriginId } from './chatIds';

/** The id as a number when it is a positive integer (numeric texts count), else null. */
export function deletedChatId(value: unknown): number | null {
  const id = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof id === 'number' && Number.isInteger(id) && id > 0 ? id : null;
}

export function notifyChatSessionDeleted(chatId: number): void {
  emitPageEvent(pageEvents.chatSessionDeleted, { chatId });
  postToPageChannel(pageChannels.chatSessions, { type: 'deleted', chatId, origin: chatPageOriginId });
}

/** Calls `callback` with the id of every deleted chat until the returned function is called. */
export function subscribeChatSessionDeleted(callback: (chatId: number) => void): () => void {
  const pass = (value: unknown) => {
    const chatId = deletedChatId(value);
    if (chatId !== null) callback(chatId);
  };
  const stopWindowEvent = listenPageEvent(pageEvents.chatSessionDeleted, (payload) => pass(payload.chatId));
  const stopChannel = listenPageChannel(pageChannels.chatSessions, (message) => {
    if (message.type === 'deleted' && message.origin !== chatPageOriginId) pass(message.chatId);
  });
  return () => {
    stopWindowEvent();
    stopChannel();
  };
}
