// The chat window's toast: the latest toast message, shown for 3000 ms.
import { useLatestToast } from '../design-shell/useLatestToast';

export const chatWindowToastMs = 3000;

export function useChatWindowToast(): string | null {
  return useLatestToast(chatWindowToastMs);
}
