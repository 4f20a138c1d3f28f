// Test-only page: exposes the page's sidecar client to browser tests as `window.transportProbe`,
// with results reduced to plain data that crosses into the test process.
import {
  currentSidecarEndpoint,
  ensureSidecarEndpoint,
  listenSidecarLifecycle,
  openSidecarSocket,
  resetSidecarEndpoint,
  sidecarFetch,
  type SidecarEndpoint,
  type SidecarLifecycleEvent,
} from '../../src/desktopShell';

export interface PlainFailure {
  name: string;
  message: string;
  [field: string]: unknown;
}

function plainFailure(failure: unknown): PlainFailure {
  if (!(failure instanceof Error)) return { name: typeof failure, message: String(failure) };
  const fields: PlainFailure = { name: failure.name, message: failure.message };
  for (const key of ['status', 'code', 'detail', 'method', 'path', 'requestId', 'endpointGeneration'] as const) {
    if (key in failure) fields[key] = (failure as unknown as Record<string, unknown>)[key];
  }
  if (failure.cause !== undefined) fields.cause = plainFailure(failure.cause);
  return fields;
}

type Outcome<T> = { ok: true; value: T } | { ok: false; failure: PlainFailure };

async function outcome<T>(run: () => Promise<T>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await run() };
  } catch (failure) {
    return { ok: false, failure: plainFailure(failure) };
  }
}

const lifecycleEvents: SidecarLifecycleEvent[] = [];

const transportProbe = {
  ensure: () => outcome<SidecarEndpoint>(() => ensureSidecarEndpoint()),
  current: () => currentSidecarEndpoint(),
  reset: () => resetSidecarEndpoint(),

  /** One request; the body is read as text (JSON parsed when it is JSON). */
  request: (path: string, init: { method?: string; body?: string; headers?: Record<string, string> } = {}) =>
    outcome(async () => {
      let requestId = '';
      const response = await sidecarFetch(path, init, (id) => (requestId = id));
      const text = await response.text();
      let body: unknown = text;
      try {
        body = JSON.parse(text);
      } catch {
        // not JSON: keep the text
      }
      return { status: response.status, body, requestId };
    }),

  /** Opens a socket, sends one JSON frame, and resolves with the first frame that comes back. */
  echo: (path: string, frame: unknown) =>
    outcome(
      () =>
        new Promise<{ protocol: string; url: string; reply: unknown }>((resolve, reject) => {
          const socket = openSidecarSocket(path);
          socket.onopen = () => socket.send(JSON.stringify(frame));
          socket.onmessage = (message: MessageEvent<string>) => {
            resolve({ protocol: socket.protocol, url: socket.url, reply: JSON.parse(message.data) });
            socket.close();
          };
          socket.onclose = (event) => reject(new Error(`socket closed before a reply (code ${event.code})`));
        }),
    ),

  listenLifecycle: () => outcome(() => listenSidecarLifecycle((event) => lifecycleEvents.push(event)).then(() => true)),
  lifecycleEvents: () => [...lifecycleEvents],
};

declare global {
  interface Window {
    transportProbe: typeof transportProbe;
  }
}

window.transportProbe = transportProbe;
