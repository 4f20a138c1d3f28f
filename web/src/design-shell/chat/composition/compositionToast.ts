// The editor's failures as the page's toast: the error's own message, else the editor's text.
import { emitPageEvent, pageEvents } from '../../../desktopShell/pageEvents';

export function errorMessage(failure: unknown): string {
  if (failure instanceof Error) return failure.message.trim();
  return typeof failure === 'string' ? failure.trim() : '';
}

export function toastFailure(failure: unknown, fallback: string): void {
  const message = errorMessage(failure);
  emitPageEvent(pageEvents.toast, { message: message === '' ? fallback : message });
}

export const toastText = (message: string): void => emitPageEvent(pageEvents.toast, { message });
