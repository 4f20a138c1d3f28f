// The chat window's titlebar: dragging the window from anywhere but its buttons, and the minimize,
// maximize and close buttons. Outside the desktop host, close falls back to closing the page's
// window and the other buttons say where they work.
import type { MouseEvent } from 'react';
import { IconButton } from '../design-shell/IconButton';
import { closeCurrentWindow, minimizeCurrentWindow, startDraggingCurrentWindow, toggleMaximizeCurrentWindow } from '../desktopShell/currentWindow';
import { emitPageEvent, pageEvents } from '../desktopShell/pageEvents';

export const windowControlsUnavailableText = 'Window controls are available in the desktop app.';

const toastUnavailable = () => emitPageEvent(pageEvents.toast, { message: windowControlsUnavailableText });

function startDrag(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0 || (event.target instanceof Element && event.target.closest('button'))) return;
  startDraggingCurrentWindow().catch(() => undefined);
}

export function ChatWindowTitlebar() {
  return (
    <header className="chat-window-titlebar" aria-label="Chat window toolbar" onMouseDown={startDrag}>
      <div className="chat-window-drag" data-window-drag-region="true" />
      <div className="chat-window-buttons">
        <IconButton name="minimize" label="Minimize window" onClick={() => void minimizeCurrentWindow().catch(toastUnavailable)} />
        <IconButton name="maximize" label="Maximize window" onClick={() => void toggleMaximizeCurrentWindow().catch(toastUnavailable)} />
        <IconButton name="close" label="Close window" onClick={() => void closeCurrentWindow().catch(() => window.close())} />
      </div>
    </header>
  );
}
