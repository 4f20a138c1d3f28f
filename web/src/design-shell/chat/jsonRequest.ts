// Request options of the chat calls.
import type { SidecarRequestOptions } from '../../desktopShell/sidecarClient';

/** A request with a JSON body. */
export const jsonRequest = (method: string, body: unknown): SidecarRequestOptions => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

/** A request without a body. */
export const emptyRequest = (method: string): SidecarRequestOptions => ({ method });
