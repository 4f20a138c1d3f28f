// Announces on the page whether a chat is producing output.
import { emitPageEvent, pageEvents } from '../../desktopShell/pageEvents';

export function emitChatOutputState(chatId: number, active: boolean): void {
  if (!(Number.isFinite(chatId) && chatId > 0)) return;
  emitPageEvent(pageEvents.chatOutputState, { chatId, active });
}

/** The locale a turn is sent with. */
export const chatLocale = (language: string): 'zh-CN' | 'en-US' => (language === 'zh' ? 'zh-CN' : 'en-US');
