// Test double of the injected host bridge for Vitest: records command calls, answers them from a
// table of handlers, and delivers host events to the page's listeners. Used only by tests.
import type { QuillarbyHostBridge } from './hostBridge';

export type FakeCommandHandler = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeHostBridge extends QuillarbyHostBridge {
  /** Every command call, in order. */
  readonly calls: Array<{ command: string; args: Record<string, unknown> | undefined }>;
  /** Delivers a host event to this page's listeners. */
  emit(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
}

/**
 * `handlers` answer commands by name; a handler that throws makes the command fail with what it
 * threw (the host's plain error text). Unknown commands fail with "unknown command <name>".
 */
export function createFakeHostBridge(
  handlers: Record<string, FakeCommandHandler> = {},
  windowLabel = 'main',
): FakeHostBridge {
  const calls: FakeHostBridge['calls'] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  return {
    windowLabel,
    calls,
    invoke(command, args) {
      calls.push({ command, args });
      const handler = handlers[command];
      if (!handler) return Promise.reject(`unknown command ${command}`);
      try {
        return Promise.resolve(handler(args));
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = (payload: unknown) => handler(payload);
      set.add(entry);
      return () => set.delete(entry);
    },
    emit(event, payload = null) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
  };
}

/** Installs the bridge as `window.__QUILLARBY_HOST__`; the returned function removes it. */
export function installFakeHostBridge(bridge: QuillarbyHostBridge): () => void {
  window.__QUILLARBY_HOST__ = bridge;
  return () => {
    delete window.__QUILLARBY_HOST__;
  };
}
