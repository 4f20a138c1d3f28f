// For the suites that run the page code against the stand-in: a sidecar client that talks to a
// started stand-in from Node, its sockets made with `ws`. Used only by tests.
import WebSocketClient from 'ws';
import { createSidecarClient, type SidecarClient } from '../../../desktopShell/sidecarClient';
import type { SidecarEndpoint } from '../../../desktopShell/sidecarEndpoint';
import { sidecarSocketProtocols } from '../../../desktopShell/socketProtocols';

/** The endpoint the client uses; a test points it at the stand-in it started (or restarted). */
export const standinTarget: { endpoint: SidecarEndpoint | null } = { endpoint: null };

export const standinClient: SidecarClient = createSidecarClient({
  fetchEndpoint: async () => standinTarget.endpoint,
  fetch: (url, init) => globalThis.fetch(url, init),
  createSocket: (url, protocols) => new WebSocketClient(url, protocols) as unknown as WebSocket,
});

/** A bare socket to /ws/chat of the stand-in, as another client would open it. */
export function bareChatSocket(endpoint: SidecarEndpoint): WebSocketClient {
  return new WebSocketClient(`ws://127.0.0.1:${endpoint.port}/ws/chat`, sidecarSocketProtocols(endpoint.token));
}
