// This page's sidecar client. Each page that loads the module gets its own client state.
import { createSidecarClient, type SidecarRequestOptions } from './sidecarClient';
import type { SidecarEndpoint } from './sidecarEndpoint';

const pageClient = createSidecarClient();

export const ensureSidecarEndpoint = (): Promise<SidecarEndpoint> => pageClient.ensureSidecarEndpoint();
export const currentSidecarEndpoint = (): SidecarEndpoint | null => pageClient.currentSidecarEndpoint();
export const resetSidecarEndpoint = (): void => pageClient.resetSidecarEndpoint();
export const sidecarFetch = (
  path: string,
  options: SidecarRequestOptions = {},
  onRequestId?: (id: string) => void,
): Promise<Response> => pageClient.sidecarFetch(path, options, onRequestId);
export const sidecarJson = <T = unknown>(path: string, options: SidecarRequestOptions = {}): Promise<T> =>
  pageClient.sidecarJson<T>(path, options);
export const openSidecarSocket = (path: string): WebSocket => pageClient.openSidecarSocket(path);
