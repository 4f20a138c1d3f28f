import { navigateTo } from '../design-shell';
import type { ModuleId } from './moduleIds';

/** A new chat: the chat module on no session, as one navigation step. */
export function startNewChat(selectModule: (id: ModuleId) => void): void {
  const done = navigateTo('New chat', [
    { scope: 'app.module', to: { module: 'chat' } },
    { scope: 'chat.session', to: { chatId: null } },
  ]);
  // Until the chat module keeps its own session scope, a new chat is just the chat module.
  if (!done) selectModule('chat');
}
