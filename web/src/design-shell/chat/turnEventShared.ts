// What the turn's event handlers share: the context of a frame, the dispatcher type that handlers
// which open sockets are given, the live steps and received messages of the shown chat, and the
// socket opener that drops a socket whose panel went away while it was opening.
import type { ChatMessage, TimelineStep } from './chatTypes';
import { hasServerStages, isServerStage, mergeStep, withoutPlaceholders } from './stepModel';
import type { TurnController } from './turnController';
import { readServerFrame, type ServerFrame } from './turnFrameAcceptance';

/** The toast of a turn whose socket failed before the turn ended. */
export const socketFailedMessage = 'WebSocket connection failed.';

/** The context of one frame: the turn its socket was opened for (null: no turn filter). */
export interface FrameContext {
  socketTurnId: string | null;
  socket: WebSocket | null;
}

/** Hands one socket frame to the controller; handlers that open sockets are given it. */
export type FrameDispatcher = (ctl: TurnController, frame: ServerFrame, socketTurnId: string | null, socket: WebSocket | null) => void;

/** The turn a frame is about: the payload's, else the socket's, else the current turn. */
export const frameTurnId = (ctl: TurnController, payloadTurn: string, context: FrameContext): string =>
  payloadTurn || context.socketTurnId || ctl.book.currentTurnId || '';

/** Codes after which the stored workflow shows what really happened. */
export const isWorkflowErrorCode = (code: string): boolean =>
  code.startsWith('WORKFLOW_') || code === 'BRIDGE_NOT_RUNNING' || code === 'ACTION_JOURNAL_UNAVAILABLE';

/** Merges a step into a turn's live steps; a server stage drops the turn's placeholders first. */
export function mergeLiveStep(ctl: TurnController, turnId: string, step: TimelineStep): void {
  ctl.update((state) => {
    let steps = state.liveSteps[turnId] ?? [];
    if (isServerStage(step)) steps = withoutPlaceholders(steps);
    return { liveSteps: { ...state.liveSteps, [turnId]: mergeStep(steps, step) } };
  });
}

export const turnHasServerStage = (ctl: TurnController, turnId: string): boolean => hasServerStages(ctl.state.liveSteps[turnId] ?? []);

/** Appends (or replaces by id) a message received over the socket. */
export function receiveMessage(ctl: TurnController, message: ChatMessage): void {
  ctl.update((state) => {
    const index = state.receivedMessages.findIndex((entry) => entry.id === message.id);
    const receivedMessages =
      index < 0 ? [...state.receivedMessages, message] : state.receivedMessages.map((entry, i) => (i === index ? message : entry));
    return { receivedMessages };
  });
}

/**
 * Opens a chat socket whose parsed frames go to `onFrame`. Resolves null, with the socket closed,
 * when the panel went away while the socket was opening; rejects when it cannot be opened.
 */
export async function openFrameSocket(
  ctl: TurnController,
  onFrame: (frame: ServerFrame, socket: WebSocket | null) => void,
): Promise<WebSocket | null> {
  let opened: WebSocket | null = null;
  const socket = await ctl.deps.openSocket((value) => {
    const frame = readServerFrame(value);
    if (frame) onFrame(frame, opened);
  });
  if (ctl.book.disposed) {
    socket.close();
    return null;
  }
  opened = socket;
  return socket;
}
