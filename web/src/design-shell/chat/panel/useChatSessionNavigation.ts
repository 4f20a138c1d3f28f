// The shown chat as a navigation scope, so Back and Forward return to the chat shown before.
import type { NavigationValue } from '../../navigation';
import { useNavigationScope } from '../../useNavigationScope';

/** The scope's value: the shown chat, or null for a new chat. */
export interface ChatSessionNavigationValue {
  chatId: number | null;
}

export const chatSessionScope = (variant: 'workbench' | 'quick'): string => (variant === 'quick' ? 'chat.session:quick' : 'chat.session');

const isChatId = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value > 0;

/** The `chatId` a recorded value names: a chat id, null for a new chat, undefined when it is no such value. */
function recordedChatId(value: NavigationValue): number | null | undefined {
  if (typeof value !== 'object' || value === null || !('chatId' in value)) return undefined;
  const chatId = (value as { chatId: unknown }).chatId;
  if (chatId === null) return null;
  return isChatId(chatId) ? chatId : undefined;
}

export function useChatSessionNavigation(
  variant: 'workbench' | 'quick',
  activeChatId: number | null,
  sessionIds: readonly number[],
  openSession: (chatId: number) => void,
  startNewChat: () => void,
): void {
  useNavigationScope<ChatSessionNavigationValue>(
    chatSessionScope(variant),
    { chatId: activeChatId },
    (value) => {
      const chatId = recordedChatId(value);
      if (typeof chatId === 'number') openSession(chatId);
      else startNewChat();
    },
    (value) => {
      const chatId = recordedChatId(value);
      return chatId === null || (chatId !== undefined && sessionIds.includes(chatId));
    },
  );
}
