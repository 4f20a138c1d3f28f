// Test kit of the chat turn controller: a scripted socket that records what the page sends and
// plays the sidecar's events, and a render helper. Used only by tests.
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import { StrictMode, type ReactNode } from 'react';
import { createQueryClient } from '../createQueryClient';
import { listenPageEvent, pageEvents } from '../../desktopShell/pageEvents';
import { SoundScopeProvider } from '../sound/soundScope';
import { useChatController, type ChatControllerOptions } from './useChatController';

export class ScriptedSocket extends EventTarget {
  readyState: number = WebSocket.CONNECTING;
  readonly sent: Array<Record<string, unknown>> = [];
  readonly raw: string[] = [];

  constructor(private readonly onEvent: (event: unknown) => void) {
    super();
  }

  send(data: string): void {
    this.raw.push(data);
    this.sent.push(JSON.parse(data) as Record<string, unknown>);
  }

  close(): void {
    if (this.readyState === WebSocket.CLOSED) return;
    this.readyState = WebSocket.CLOSED;
    this.dispatchEvent(new Event('close'));
  }

  open(): void {
    this.readyState = WebSocket.OPEN;
    this.dispatchEvent(new Event('open'));
  }

  fail(): void {
    this.dispatchEvent(new Event('error'));
  }

  /** Plays one server frame. */
  emit(event: string, payload: Record<string, unknown> = {}): void {
    this.onEvent({ event, payload });
  }

  types(): unknown[] {
    return this.sent.map((frame) => frame.type);
  }
}

/** Every socket the controller opened, oldest first; each opens at once unless told otherwise. */
export function scriptedSockets(openAtOnce = true) {
  const sockets: ScriptedSocket[] = [];
  const open = async (onEvent: (event: unknown) => void): Promise<WebSocket> => {
    const socket = new ScriptedSocket(onEvent);
    sockets.push(socket);
    if (openAtOnce) queueMicrotask(() => socket.open());
    return socket as unknown as WebSocket;
  };
  return { sockets, open, last: () => sockets.at(-1) as ScriptedSocket };
}

export function renderController(
  options: ChatControllerOptions = { initialSession: 'new' },
  {
    client = createQueryClient(),
    databaseIds = null,
    strict = false,
  }: { client?: QueryClient; databaseIds?: number[] | null; strict?: boolean } = {},
) {
  const toasts: string[] = [];
  const stopToasts = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
  const scope = { selectedDatabaseIds: databaseIds, setSelectedDatabaseIds: () => {} };
  const providers = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <SoundScopeProvider value={scope}>{children}</SoundScopeProvider>
    </QueryClientProvider>
  );
  const wrapper = strict ? ({ children }: { children: ReactNode }) => <StrictMode>{providers({ children })}</StrictMode> : providers;
  const rendered = renderHook(() => useChatController(options), { wrapper });
  return {
    ...rendered,
    client,
    toasts,
    controller: () => rendered.result.current,
    dispose: () => {
      stopToasts();
      rendered.unmount();
      client.clear();
    },
  };
}

/** Runs a step and lets the promises it starts settle. */
export const step = async (work: () => unknown = () => {}): Promise<void> => {
  await act(async () => {
    await work();
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
    // The query cache tells its observers on a zero-delay timer.
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
};
