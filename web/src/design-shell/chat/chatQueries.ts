// The chat's cached reads: the session list and each chat's messages, re-read while something
// still runs in the chat.
import { useQuery } from '@tanstack/react-query';
import { fetchChatMessages, fetchChatSessions } from './chatSessionsApi';
import type { ChatSessionMessages } from './chatTypes';

export const chatQueryKeys = {
  sessions: ['chat', 'sessions'] as const,
  allMessages: ['chat', 'messages'] as const,
  messages: (chatId: number | null) => ['chat', 'messages', chatId] as const,
};

export const chatMessagesPollMs = 5000;

const liveVideoJobStatuses = new Set(['queued', 'running', 'cancelling']);

/** Whether the answer shows work still going on: a running workflow, a pending continuation or a live video job. */
export function chatMessagesStillWorking(answer: ChatSessionMessages | undefined): boolean {
  if (!answer) return false;
  const { workflow, videoSoundJob } = answer;
  return (
    workflow?.status === 'running' ||
    workflow?.continuationStatus === 'pending' ||
    (typeof videoSoundJob?.status === 'string' && liveVideoJobStatuses.has(videoSoundJob.status))
  );
}

/** The time until the next read of a chat's messages, or false for none. */
export const chatMessagesRefetchInterval = (answer: ChatSessionMessages | undefined, live: boolean): number | false =>
  live || chatMessagesStillWorking(answer) ? chatMessagesPollMs : false;

export const useChatSessions = () => useQuery({ queryKey: chatQueryKeys.sessions, queryFn: fetchChatSessions });

export function useChatMessages(chatId: number | null, live = false) {
  return useQuery({
    queryKey: chatQueryKeys.messages(chatId),
    queryFn: () => fetchChatMessages(chatId as number),
    enabled: chatId !== null,
    refetchInterval: (query) => chatMessagesRefetchInterval(query.state.data, live),
  });
}
