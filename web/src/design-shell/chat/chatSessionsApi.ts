// Chat sessions, their messages and compositions, and the socket of one chat turn.
import { ensureSidecarEndpoint, openSidecarSocket, sidecarJson } from '../../desktopShell/sidecarApi';
import { chatPath } from './chatPaths';
import type { ChatComposition, ChatSessionMessages, ChatSessionSummary } from './chatTypes';

export async function fetchChatSessions(): Promise<ChatSessionSummary[]> {
  const answer = await sidecarJson<{ sessions: ChatSessionSummary[] }>('/chat/sessions');
  return answer.sessions;
}

export const fetchChatMessages = async (chatId: number): Promise<ChatSessionMessages> =>
  sidecarJson<ChatSessionMessages>(chatPath`/chat/sessions/${chatId}/messages`);

export async function fetchSessionCompositions(chatId: number): Promise<ChatComposition[]> {
  const answer = await sidecarJson<{ compositions: ChatComposition[] }>(chatPath`/chat/sessions/${chatId}/compositions`);
  return answer.compositions;
}

/** The data of one socket frame as JSON, or undefined when it is not JSON text. */
export function parseSocketFrame(data: unknown): { ok: true; value: unknown } | { ok: false } {
  if (typeof data !== 'string') return { ok: false };
  try {
    return { ok: true, value: JSON.parse(data) as unknown };
  } catch {
    return { ok: false };
  }
}

/**
 * Opens the chat socket once the endpoint is known and answers it at once (not yet open). Every
 * frame that is JSON goes to `onEvent`; other frames are dropped.
 */
export async function openChatSocket(onEvent: (event: unknown) => void): Promise<WebSocket> {
  await ensureSidecarEndpoint();
  const socket = openSidecarSocket('/ws/chat');
  socket.addEventListener('message', (message: MessageEvent<unknown>) => {
    const frame = parseSocketFrame(message.data);
    if (frame.ok) onEvent(frame.value);
  });
  return socket;
}
