import { TransportError } from './sidecarErrors';

/**
 * Runs the call; when it fails with a `TransportError` it runs it once more at once (the first
 * failure reset the endpoint, so the second call discovers it again). Other failures pass through.
 */
export async function retryOnceOnTransportError<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (failure) {
    if (!(failure instanceof TransportError)) throw failure;
    return call();
  }
}
