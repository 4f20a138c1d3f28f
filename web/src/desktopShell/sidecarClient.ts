// The page's client of the sidecar's local API: finds the endpoint through the desktop host,
// caches it for the page, and sends authenticated requests and sockets to 127.0.0.1.
//
// Every page holds one client (see sidecarApi.ts). `createSidecarClient` takes its clock, timers,
// network and host as parameters so that tests can drive discovery step by step.
import { fetchSidecarEndpoint, sidecarHttpBase, sidecarSocketBase, type SidecarEndpoint } from './sidecarEndpoint';
import { parseSidecarError } from './sidecarErrorEnvelope';
import { TransportError } from './sidecarErrors';
import { makeRequestId, platformRequestIdSources, type RequestIdSources } from './requestId';
import { sidecarSocketProtocols } from './socketProtocols';

export const discoveryTries = 80;
export const discoveryRetryDelayMs = 125;
export const discoveryTimeoutMessage = 'Timed out waiting for the Quillarby sidecar.';
export const socketWithoutEndpointMessage = 'API endpoint has not been initialised.';

/** Request options of a sidecar call; headers are a plain object. */
export type SidecarRequestOptions = Omit<RequestInit, 'headers'> & { headers?: Record<string, string> };

export interface SidecarClientDeps {
  /** Asks the host for the endpoint (null while it has none). */
  fetchEndpoint: () => Promise<SidecarEndpoint | null>;
  fetch: (url: string, init?: RequestInit) => Promise<Response>;
  sleep: (ms: number) => Promise<void>;
  createSocket: (url: string, protocols: string[]) => WebSocket;
  requestIdSources: () => RequestIdSources;
}

export const platformSidecarClientDeps = (): SidecarClientDeps => ({
  fetchEndpoint: fetchSidecarEndpoint,
  fetch: (url, init) => globalThis.fetch(url, init),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  createSocket: (url, protocols) => new WebSocket(url, protocols),
  requestIdSources: platformRequestIdSources,
});

export interface SidecarClient {
  ensureSidecarEndpoint(): Promise<SidecarEndpoint>;
  currentSidecarEndpoint(): SidecarEndpoint | null;
  resetSidecarEndpoint(): void;
  sidecarFetch(path: string, options?: SidecarRequestOptions, onRequestId?: (id: string) => void): Promise<Response>;
  sidecarJson<T = unknown>(path: string, options?: SidecarRequestOptions): Promise<T>;
  sidecarSocketUrl(path: string): string;
  openSidecarSocket(path: string): WebSocket;
  /** Number of successful discoveries so far. */
  endpointGeneration(): number;
}

export function createSidecarClient(overrides: Partial<SidecarClientDeps> = {}): SidecarClient {
  const deps: SidecarClientDeps = { ...platformSidecarClientDeps(), ...overrides };
  let cachedEndpoint: SidecarEndpoint | null = null;
  let endpointGeneration = 0;
  let pendingDiscovery: Promise<SidecarEndpoint> | null = null;
  let endpointResetCount = 0;

  async function probeHealth(endpoint: SidecarEndpoint): Promise<boolean> {
    try {
      const response = await deps.fetch(`${sidecarHttpBase(endpoint)}/health`, {
        headers: { Authorization: `Bearer ${endpoint.token}` },
      });
      return response.ok;
    } catch {
      return false;
    }
  }

  async function discoverSidecarEndpoint(): Promise<SidecarEndpoint> {
    for (let attempt = 0; attempt < discoveryTries; attempt += 1) {
      const resetsBefore = endpointResetCount;
      const endpoint = await deps.fetchEndpoint();
      if (endpointResetCount !== resetsBefore) continue;
      if (endpoint && (await probeHealth(endpoint)) && endpointResetCount === resetsBefore) {
        cachedEndpoint = endpoint;
        endpointGeneration += 1;
        return endpoint;
      }
      await deps.sleep(discoveryRetryDelayMs);
    }
    throw new Error(discoveryTimeoutMessage);
  }

  function ensureSidecarEndpoint(): Promise<SidecarEndpoint> {
    if (cachedEndpoint) return Promise.resolve(cachedEndpoint);
    if (pendingDiscovery) return pendingDiscovery;
    const discovery = discoverSidecarEndpoint().finally(() => {
      if (pendingDiscovery === discovery) pendingDiscovery = null;
    });
    pendingDiscovery = discovery;
    return discovery;
  }

  function resetSidecarEndpoint(): void {
    endpointResetCount += 1;
    cachedEndpoint = null;
  }

  async function sidecarFetch(
    path: string,
    options: SidecarRequestOptions = {},
    onRequestId?: (id: string) => void,
  ): Promise<Response> {
    const discovered = cachedEndpoint ? null : await ensureSidecarEndpoint();
    // A reset while awaiting discovery empties the cache again; the request still goes to what
    // the discovery found.
    const endpoint = cachedEndpoint ?? (discovered as SidecarEndpoint);
    const generation = endpointGeneration;
    const method = (options.method ?? 'GET').toUpperCase();
    const requestId = makeRequestId(deps.requestIdSources());
    onRequestId?.(requestId);
    let response: Response;
    try {
      response = await deps.fetch(`${sidecarHttpBase(endpoint)}${path}`, {
        ...options,
        headers: { ...options.headers, Authorization: `Bearer ${endpoint.token}`, 'X-Request-ID': requestId },
      });
    } catch (failure) {
      if (options.signal?.aborted) throw failure;
      if (cachedEndpoint === endpoint) resetSidecarEndpoint();
      throw new TransportError(method, path, requestId, generation, failure);
    }
    if (response.status < 200 || response.status > 299) throw await parseSidecarError(response);
    return response;
  }

  async function sidecarJson<T = unknown>(path: string, options: SidecarRequestOptions = {}): Promise<T> {
    const response = await sidecarFetch(path, options);
    return (await response.json()) as T;
  }

  function sidecarSocketUrl(path: string): string {
    if (!cachedEndpoint) throw new Error(socketWithoutEndpointMessage);
    return `${sidecarSocketBase(cachedEndpoint)}${path}`;
  }

  function openSidecarSocket(path: string): WebSocket {
    const url = sidecarSocketUrl(path);
    return deps.createSocket(url, sidecarSocketProtocols((cachedEndpoint as SidecarEndpoint).token));
  }

  return {
    ensureSidecarEndpoint,
    currentSidecarEndpoint: () => cachedEndpoint,
    resetSidecarEndpoint,
    sidecarFetch,
    sidecarJson,
    sidecarSocketUrl,
    openSidecarSocket,
    endpointGeneration: () => endpointGeneration,
  };
}
