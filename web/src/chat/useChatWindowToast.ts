// The chat window's toast: the latest toast message, shown for 3000 ms (a new one replaces it and
// starts the time again).
import { useEffect, useState } from 'react';
import { listenPageEvent, pageEvents } from '../desktopShell/pageEvents';

export const chatWindowToastMs = 3000;

export function useChatWindowToast(): string | null {
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = listenPageEvent(pageEvents.toast, ({ message: text }) => {
      if (typeof text !== 'string' || text === '') return;
      clearTimeout(timer);
      setMessage(text);
      timer = setTimeout(() => setMessage(null), chatWindowToastMs);
    });
    return () => {
      stop();
      clearTimeout(timer);
    };
  }, []);
  return message;
}
