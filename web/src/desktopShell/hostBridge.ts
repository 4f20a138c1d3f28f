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
