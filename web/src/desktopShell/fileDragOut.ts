// The page's call of the host's file drag-out: the files leave the window as a drag that another
// application (REAPER, a file manager) can drop.
import { requireHostBridge } from './hostBridge';
import { dragCommands } from './hostCommandNames';

/** One step of a drag-out as the host reports it. */
export interface FileDragOutEvent {
  /** "Dropped" when another application took the files, "Cancelled" when the drag ended without a drop. */
  result?: string;
  cursorPos?: { x: number; y: number };
  [field: string]: unknown;
}

export interface FileDragOutOptions {
  /** The file paths to drag. */
  items: string[];
  /** The drag picture: a PNG, base64-encoded. */
  image: string;
  mode?: 'copy' | 'move';
  onEvent: (event: FileDragOutEvent) => void;
}

let dragCounter = 0;

const eventOf = (payload: unknown): FileDragOutEvent =>
  payload !== null && typeof payload === 'object' && !Array.isArray(payload) ? (payload as FileDragOutEvent) : {};

/**
 * Starts the drag and resolves with the command's answer once the drag has ended. Every event of
 * this drag goes to `onEvent`; the subscription ends with the drag. Rejects with the host's plain
 * error text, or at once without the desktop host.
 */
export async function startFileDragOut(options: FileDragOutOptions): Promise<unknown> {
  const host = requireHostBridge();
  dragCounter += 1;
  const channel = `drag-out://${Date.now().toString(36)}-${dragCounter}`;
  const stop = host.listen(channel, (payload) => options.onEvent(eventOf(payload)));
  try {
    return await host.invoke(dragCommands.startDrag, {
      item: options.items,
      image: options.image,
      mode: options.mode ?? 'copy',
      onEvent: channel,
    });
  } finally {
    stop();
  }
}
