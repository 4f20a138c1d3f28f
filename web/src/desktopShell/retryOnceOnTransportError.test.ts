import { describe, expect, it, vi } from 'vitest';
import { retryOnceOnTransportError } from './retryOnceOnTransportError';
import { ApiError, TransportError } from './sidecarErrors';

const transportFailure = () => new TransportError('PUT', '/x', 'id', 1, new TypeError('Failed to fetch'));

describe('retryOnceOnTransportError', () => {
  it('calls once more after a TransportError and returns the second result', async () => {
    const call = vi.fn().mockRejectedValueOnce(transportFailure()).mockResolvedValueOnce('second');
    await expect(retryOnceOnTransportError(call)).resolves.toBe('second');
    expect(call).toHaveBeenCalledTimes(2);
  });

  it('gives up after the second failure with that failure', async () => {
    const second = transportFailure();
    const call = vi.fn().mockRejectedValueOnce(transportFailure()).mockRejectedValueOnce(second);
    await expect(retryOnceOnTransportError(call)).rejects.toBe(second);
    expect(call).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['an ApiError', new ApiError({ message: 'HTTP 500', status: 500, code: 'http_500', detail: null })],
    ['an abort', new DOMException('aborted', 'AbortError')],
    ['a plain error', new Error('x')],
  ])('passes %s through without a second call', async (_name, failure) => {
    const call = vi.fn().mockRejectedValue(failure);
    await expect(retryOnceOnTransportError(call)).rejects.toBe(failure);
    expect(call).toHaveBeenCalledTimes(1);
  });
});
