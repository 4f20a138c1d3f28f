import { useEffect, useState } from 'react';
import { emitPageEvent, listenPageEvent, pageEvents } from '../desktopShell';

export const toastDurationMs = 2400;

/** The message of the latest toast event, for 2400 ms after it arrived. */
export function useToastMessage(): string | null {
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = listenPageEvent(pageEvents.toast, ({ message: text }) => {
      if (typeof text !== 'string' || text === '') return;
      clearTimeout(timer);
      setMessage(text);
      timer = setTimeout(() => setMessage(null), toastDurationMs);
    });
    return () => {
      stop();
      clearTimeout(timer);
    };
  }, []);
  return message;
}

export function showToast(message: string): void {
  emitPageEvent(pageEvents.toast, { message });
}
