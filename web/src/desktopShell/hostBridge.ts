// The page side of the native host's bridge. The desktop program injects `window.__QUILLARBY_HOST__`
// into every page before the page's scripts run; a plain browser has none. Page code reaches it only
// through the desktop bridge wrappers of this module.

/** What the native host injects. Command errors reject with the host's plain error text. */
export interface QuillarbyHostBridge {
  /** Label of the window this page runs in: "main", "chat" or "tray-menu". */
  readonly windowLabel: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a host event; the returned function unsubscribes. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __QUILLARBY_HOST__?: QuillarbyHostBridge;
  }
}

export function hostBridge(): QuillarbyHostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUILLARBY_HOST__;
}

export function isDesktopHost(): boolean {
  return hostBridge() !== undefined;
}

export const desktopHostUnavailableMessage = 'The Quillarby desktop host is not available in this page.';

/** The injected bridge, or an error when the page runs in a plain browser. */
export function requireHostBridge(): QuillarbyHostBridge {
  const host = hostBridge();
  if (!host) throw new Error(desktopHostUnavailableMessage);
  return host;
}

/**
 * The host's command call. Resolves with the command's JSON result; rejects with the command's
 * plain error text, or with an error when the page runs without the desktop host.
 */
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  const host = hostBridge();
  if (!host) return Promise.reject(new Error(desktopHostUnavailableMessage));
  return args === undefined ? (host.invoke(command) as Promise<T>) : (host.invoke(command, args) as Promise<T>);
}

/**
 * The host's event listener: subscribes to host events delivered to this page's window (events
 * sent to all windows included). Resolves with the unsubscribe function; rejects without the host
 * or when the host refuses the subscription.
 */
export async function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  const host = requireHostBridge();
  return host.listen(event, handler);
}
