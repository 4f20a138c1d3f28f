// The state machine behind one chat panel: the shown chat, the turn under way and its socket.
// React reads it through useChatController; the event handling, plan actions and clarification
// answers live in their own files and act on this object.
import type { QueryClient } from '@tanstack/react-query';
import { chatQueryKeys } from './chatQueries';
import { initialControllerState, type ChatClientStatus, type ChatControllerState } from './chatControllerTypes';
import type { ChatComposition, ChatSessionMessages, ChatWorkflow } from './chatTypes';
import { emitChatOutputState } from './chatOutputState';
import type { ChatLanguage } from './stepModel';
import type { WorkflowChannel } from './workflowChannel';
import { carryContinuation, workflowClientStatus, workflowSupersedes } from './workflowModel';
import { writeWorkflowToCache } from './chatMessageCache';

export interface TurnControllerDeps {
  queryClient: QueryClient;
  openSocket: (onEvent: (event: unknown) => void) => Promise<WebSocket>;
  fetchMessages: (chatId: number) => Promise<ChatSessionMessages>;
  fetchCompositions: (chatId: number) => Promise<ChatComposition[]>;
  toast: (message: string) => void;
  language: () => ChatLanguage;
  /** The sound scope: null for every database. */
  databaseIds: () => readonly number[] | null;
}

export interface LastSend {
  turnId: string;
  originKey: string;
  chatId: number | null;
}

/** Bookkeeping that is never shown. */
export class TurnBook {
  socket: WebSocket | null = null;
  currentTurnId: string | null = null;
  turnChatId: number | null = null;
  turnActive = false;
  lastSend: LastSend | null = null;
  lastSentTurnId: string | null = null;
  autoExecutedWorkflowIds = new Set<string>();
  actionInFlight = false;
  actionChatId: number | null = null;
  resolvedClarifications = new Set<string>();
  inFlightClarifications = new Set<string>();
  cancelledClarifications = new Set<string>();
  chatOriginKeys = new Map<number, string>();
  compositionLoadVersion = 0;
  newChatCounter = 0;
  /** The running video sound-design turn and its chat (null until the sidecar names it). */
  videoJob: { chatId: number | null; turnId: string } | null = null;
  finishedVideoTurns = new Set<string>();
  /**
   * Sockets on which a plan was executed and has not ended, with the plan's chat. Closing such a
   * socket would interrupt the plan, so leaving it (a new turn, another chat) lets it go instead,
   * and it is closed when its plan ends.
   */
  planSockets = new Map<WebSocket, number>();
  disposed = false;
}

type Listener = () => void;

function closeQuietly(socket: WebSocket): void {
  if (socket.readyState !== WebSocket.CLOSED && socket.readyState !== WebSocket.CLOSING) socket.close();
}

export class TurnController {
  state: ChatControllerState;
  readonly book = new TurnBook();
  channel: WorkflowChannel = { post: () => {}, close: () => {} };
  private listeners = new Set<Listener>();

  constructor(
    readonly deps: TurnControllerDeps,
    initialSession: 'latest' | 'new',
  ) {
    this.state = initialControllerState(initialSession);
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): ChatControllerState => this.state;

  update(patch: Partial<ChatControllerState> | ((state: ChatControllerState) => Partial<ChatControllerState>)): void {
    if (this.book.disposed) return;
    const next = typeof patch === 'function' ? patch(this.state) : patch;
    this.state = { ...this.state, ...next };
    for (const listener of [...this.listeners]) listener();
  }

  toast(message: string): void {
    if (!this.book.disposed) this.deps.toast(message);
  }

  // ----- turn bookkeeping shared by the handlers -----

  setOutput(chatId: number | null, active: boolean): void {
    if (chatId !== null) emitChatOutputState(chatId, active);
  }

  /** Ends output for the turn's chat and forgets it. */
  endOutput(): void {
    this.setOutput(this.book.turnChatId, false);
    this.book.turnChatId = null;
  }

  markTurn(active: boolean): void {
    this.book.turnActive = active;
  }

  workflowStatus(workflow: ChatWorkflow | null = this.state.workflow): ChatClientStatus {
    return workflowClientStatus(workflow);
  }

  clearAction(): void {
    this.book.actionInFlight = false;
    this.book.actionChatId = null;
    this.update({ workflowActionPending: false });
  }

  /** Adopts a workflow for the shown view when it supersedes the current one; answers whether it did. */
  adoptWorkflow(incoming: ChatWorkflow): boolean {
    const current = this.state.workflow;
    if (!workflowSupersedes(current, incoming)) return false;
    const adopted = carryContinuation(current, incoming);
    if (current && current.workflowId !== adopted.workflowId && adopted.status === 'staged') this.clearAction();
    this.update({ workflow: adopted });
    writeWorkflowToCache(this.deps.queryClient, adopted);
    return true;
  }

  invalidateMessages(chatId: number | null): void {
    if (chatId !== null && chatId > 0) void this.deps.queryClient.invalidateQueries({ queryKey: chatQueryKeys.messages(chatId) });
  }

  /** Re-reads a chat's messages (all message caches when the chat is unknown). */
  refetchMessages(chatId: number | null): void {
    const queryKey = chatId !== null && chatId > 0 ? chatQueryKeys.messages(chatId) : chatQueryKeys.allMessages;
    void this.deps.queryClient.refetchQueries({ queryKey }).catch(() => {});
  }

  invalidateSessions(): void {
    void this.deps.queryClient.invalidateQueries({ queryKey: chatQueryKeys.sessions });
  }

  refetchSessions(): void {
    void this.deps.queryClient.refetchQueries({ queryKey: chatQueryKeys.sessions }).catch(() => {});
  }

  invalidateAssets(): void {
    void this.deps.queryClient.invalidateQueries({ queryKey: ['assets'] });
  }

  /** The view is still where the last send started. */
  atSendOrigin(): boolean {
    const send = this.book.lastSend;
    return send !== null && send.originKey === this.state.conversationKey;
  }

  /** Leaves the controller's socket: closed, unless a plan still runs on it (then closed when it ends). */
  closeSocket(): void {
    const socket = this.book.socket;
    this.book.socket = null;
    if (socket && !this.book.planSockets.has(socket)) closeQuietly(socket);
  }

  /** A plan runs on `socket` from the sent execute until it ends or the socket closes. */
  holdPlanSocket(socket: WebSocket, chatId: number): void {
    this.book.planSockets.set(socket, chatId);
    socket.addEventListener('close', () => this.book.planSockets.delete(socket), { once: true });
  }

  /** The plan on `socket` ended: a socket the controller has left goes now. */
  planEnded(socket: WebSocket): void {
    if (!this.book.planSockets.delete(socket)) return;
    if (socket !== this.book.socket) closeQuietly(socket);
  }

  /** Ends the turn as "cancelled", `stop` and foreign endings do. */
  endTurnQuietly(): void {
    this.markTurn(false);
    this.endOutput();
    this.update({ compositionBusy: false });
  }

  /** Takes the controller (back) into service: React may dispose a panel's effects and run them again. */
  attach(): void {
    this.book.disposed = false;
  }

  dispose(): void {
    this.closeSocket();
    for (const socket of this.book.planSockets.keys()) closeQuietly(socket);
    this.book.planSockets.clear();
    this.book.currentTurnId = null;
    this.markTurn(false);
    this.book.compositionLoadVersion += 1;
    this.channel.close();
    this.book.disposed = true;
  }
}
