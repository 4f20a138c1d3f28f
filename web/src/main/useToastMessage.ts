import { useLatestToast } from '../design-shell';
import { emitPageEvent, pageEvents } from '../desktopShell';

export const toastDurationMs = 2400;

/** The message of the latest toast event, for 2400 ms after it arrived. */
export function useToastMessage(): string | null {
  return useLatestToast(toastDurationMs);
}

export function showToast(message: string): void {
  emitPageEvent(pageEvents.toast, { message });
}
