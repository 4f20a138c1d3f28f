// The two failures of a sidecar request: an error answer from the sidecar (`ApiError`) and a
// request that never got an answer (`TransportError`).

export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;
  readonly code: string;
  /** Whatever JSON the sidecar sent as detail; absent when its error object carried none. */
  declare readonly detail?: unknown;

  /** `detail` stays absent unless the init object has that key. */
  constructor(init: { message: string; status: number; code: string; detail?: unknown }) {
    super(init.message);
    this.status = init.status;
    this.code = init.code;
    if (Object.hasOwn(init, 'detail')) this.detail = init.detail;
  }
}

export class TransportError extends Error {
  override readonly name = 'TransportError';
  readonly method: string;
  /** The path exactly as the caller gave it, query included. */
  readonly path: string;
  readonly requestId: string;
  /** The discovery generation under which the request was sent. */
  readonly endpointGeneration: number;
  declare readonly cause: unknown;

  constructor(method: string, path: string, requestId: string, endpointGeneration: number, cause: unknown) {
    super(`Quillarby sidecar is unreachable (${method} ${path}).`, { cause });
    this.method = method;
    this.path = path;
    this.requestId = requestId;
    this.endpointGeneration = endpointGeneration;
  }
}
