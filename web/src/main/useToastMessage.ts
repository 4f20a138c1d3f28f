import { useEffect, useState } from 'react';

export const toastDurationMs = 2400;

/** The message of the latest `quillarby:toast` event, for 2400 ms after it arrived. */
export function useToastMessage(): string | null {
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onToast = (event: Event) => {
      const text = ((event as CustomEvent<unknown>).detail as { message?: unknown } | null)?.message;
      if (typeof text !== 'string' || text === '') return;
      clearTimeout(timer);
      setMessage(text);
      timer = setTimeout(() => setMessage(null), toastDurationMs);
    };
    window.addEventListener('quillarby:toast', onToast);
    return () => {
      window.removeEventListener('quillarby:toast', onToast);
      clearTimeout(timer);
    };
  }, []);
  return message;
}

export function showToast(message: string): void {
  window.dispatchEvent(new CustomEvent('quillarby:toast', { detail: { message } }));
}
