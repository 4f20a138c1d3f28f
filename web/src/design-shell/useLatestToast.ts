// A page's toast: the message of the latest toast event, shown for `durationMs` after it arrived
// (a new one replaces it and starts the time again).
import { useEffect, useState } from 'react';
import { listenPageEvent, pageEvents } from '../desktopShell/pageEvents';

export function useLatestToast(durationMs: number): string | null {
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stop = listenPageEvent(pageEvents.toast, ({ message: text }) => {
      if (typeof text !== 'string' || text === '') return;
      clearTimeout(timer);
      setMessage(text);
      timer = setTimeout(() => setMessage(null), durationMs);
    });
    return () => {
      stop();
      clearTimeout(timer);
    };
  }, [durationMs]);
  return message;
}
