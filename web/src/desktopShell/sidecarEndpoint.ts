// The sidecar's announced endpoint as the desktop host hands it to pages.
import { invoke } from './hostBridge';

export interface SidecarEndpoint {
  port: number;
  token: string;
}

function isSidecarEndpoint(value: unknown): value is SidecarEndpoint {
  if (typeof value !== 'object' || value === null) return false;
  const { port, token } = value as Record<string, unknown>;
  return typeof port === 'number' && Number.isInteger(port) && port >= 0 && port <= 65535 && typeof token === 'string';
}

/**
 * Asks the host for the endpoint. Resolves with it, or with null while the host has none (an answer
 * that is not an endpoint counts as none); rejects when the host call itself fails.
 */
export async function fetchSidecarEndpoint(): Promise<SidecarEndpoint | null> {
  const answer = await invoke('get_sidecar_endpoint');
  return isSidecarEndpoint(answer) ? { port: answer.port, token: answer.token } : null;
}

export const sidecarHttpBase = (endpoint: SidecarEndpoint) => `http://127.0.0.1:${endpoint.port}`;
export const sidecarSocketBase = (endpoint: SidecarEndpoint) => `ws://127.0.0.1:${endpoint.port}`;
