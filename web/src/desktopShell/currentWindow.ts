// Window functions: each acts on the window that runs the calling page. They take the window's
// handle first, so in a plain browser they throw at the moment of the call.
import { listen, requireHostBridge, type QuillarbyHostBridge } from './hostBridge';
import { dragDropEvents, eventCommands, windowCommands } from './hostCommandNames';

interface WindowHandle {
  host: QuillarbyHostBridge;
  label: string;
}

function currentWindow(): WindowHandle {
  const host = requireHostBridge();
  return { host, label: host.windowLabel };
}

async function windowAction(handle: WindowHandle, command: string): Promise<void> {
  await handle.host.invoke(command, { label: handle.label });
}

/** Subscribes to host events of that name addressed to this window or to all windows. */
export function listenCurrentWindow(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  currentWindow();
  return listen(event, handler);
}

/**
 * Emits the event to all windows and brings the labelled window forward (un-minimise, show,
 * focus). Resolves false, emitting nothing, when no window has that label.
 */
export function emitToWindowByLabel(label: string, event: string, payload: unknown): Promise<boolean> {
  const { host } = currentWindow();
  return (async () => {
    const labels = await host.invoke(windowCommands.listAll);
    if (!Array.isArray(labels) || !labels.includes(label)) return false;
    await host.invoke(eventCommands.emitToAll, { event, payload });
    const target = { host, label };
    await windowAction(target, windowCommands.unminimize);
    await windowAction(target, windowCommands.show);
    await windowAction(target, windowCommands.setFocus);
    return true;
  })();
}

export interface DragDropPosition {
  x: number;
  y: number;
}

export type CurrentWindowDragDropEvent =
  | { type: 'enter'; paths: string[]; position: DragDropPosition }
  | { type: 'over'; position: DragDropPosition }
  | { type: 'drop'; paths: string[]; position: DragDropPosition }
  | { type: 'leave' };

interface DragDropPayload {
  paths?: string[];
  position?: DragDropPosition;
}

const noPosition: DragDropPosition = { x: 0, y: 0 };

/** Subscribes to the window's file drag-and-drop; resolves with one function removing all four. */
export function onCurrentWindowDragDrop(handler: (event: CurrentWindowDragDropEvent) => void): Promise<() => void> {
  const { host } = currentWindow();
  const read = (payload: unknown): Required<DragDropPayload> => {
    const { paths, position } = (payload ?? {}) as DragDropPayload;
    return { paths: paths ?? [], position: position ?? noPosition };
  };
  const subscriptions: Array<[string, (payload: unknown) => void]> = [
    [dragDropEvents.enter, (p) => handler({ type: 'enter', ...read(p) })],
    [dragDropEvents.over, (p) => handler({ type: 'over', position: read(p).position })],
    [dragDropEvents.drop, (p) => handler({ type: 'drop', ...read(p) })],
    [dragDropEvents.leave, () => handler({ type: 'leave' })],
  ];
  return Promise.resolve().then(() => {
    const stops: Array<() => void> = [];
    const stopAll = () => stops.splice(0).forEach((stop) => stop());
    try {
      for (const [event, listener] of subscriptions) stops.push(host.listen(event, listener));
    } catch (failure) {
      stopAll();
      throw failure;
    }
    return stopAll;
  });
}

function currentWindowAction(command: string): () => Promise<void> {
  return () => windowAction(currentWindow(), command);
}

// `currentWindow()` is evaluated before the asynchronous action starts, so it throws at the call.
export const startDraggingCurrentWindow = currentWindowAction(windowCommands.startDragging);
export const minimizeCurrentWindow = currentWindowAction(windowCommands.minimize);
export const toggleMaximizeCurrentWindow = currentWindowAction(windowCommands.toggleMaximize);
export const closeCurrentWindow = currentWindowAction(windowCommands.close);
export const hideCurrentWindow = currentWindowAction(windowCommands.hide);
