import { emitPageEvent, pageEvents } from '../desktopShell/pageEvents';

/** Shows a failure as the page's toast: the error's message, else the value's string form. Never throws. */
export function showErrorToast(error: unknown): void {
  let message: string;
  try {
    message = error instanceof Error ? error.message : String(error);
  } catch {
    message = Object.prototype.toString.call(error);
  }
  emitPageEvent(pageEvents.toast, { message });
}
