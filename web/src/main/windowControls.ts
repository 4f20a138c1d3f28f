// The titlebar's window operations: each goes through the desktop bridge and falls back sensibly in
// a plain browser.
import { closeCurrentWindow, minimizeCurrentWindow, startDraggingCurrentWindow, toggleMaximizeCurrentWindow } from '../desktopShell';
import { showToast } from './useToastMessage';

export const windowControlsUnavailableMessage = 'Window controls are available in the desktop app.';

const noDragSelector = 'button, input, textarea, select, [data-no-window-drag="true"]';

/** A primary press on the titlebar, outside its controls, moves the window. */
export function startWindowDrag(event: { button: number; target: EventTarget | null }): void {
  if (event.button !== 0) return;
  if (event.target instanceof Element && event.target.closest(noDragSelector)) return;
  try {
    startDraggingCurrentWindow().catch(() => {});
  } catch {
    // A plain browser has no window to move.
  }
}

async function windowAction(action: () => Promise<void>): Promise<void> {
  try {
    await action();
  } catch {
    showToast(windowControlsUnavailableMessage);
  }
}

export const minimizeWindow = () => windowAction(minimizeCurrentWindow);
export const toggleMaximizeWindow = () => windowAction(toggleMaximizeCurrentWindow);

/** Closes the window; in a plain browser the page closes its own browser window. */
export async function closeWindow(): Promise<void> {
  try {
    await closeCurrentWindow();
  } catch {
    window.close();
  }
}
