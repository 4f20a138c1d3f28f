import { QueryClientProvider, useMutation, useQuery } from '@tanstack/react-query';
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { listenPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { createQueryClient } from './createQueryClient';

afterEach(cleanup);

function collectToasts() {
  const messages: unknown[] = [];
  const stop = listenPageEvent(pageEvents.toast, ({ message }) => messages.push(message));
  return { messages, stop };
}

describe('createQueryClient', () => {
  it('toasts a failing query once after its single retry, unless it opts out', async () => {
    const toasts = collectToasts();
    const attempts = { loud: 0, quiet: 0 };
    function Queries() {
      useQuery({ queryKey: ['loud'], retryDelay: 0, queryFn: () => Promise.reject(new Error(`loud failure ${++attempts.loud}`)) });
      useQuery({ queryKey: ['quiet'], retryDelay: 0, meta: { suppressGlobalError: true }, queryFn: () => Promise.reject(new Error(`quiet ${++attempts.quiet}`)) });
      return null;
    }
    const client = createQueryClient();
    render(
      <QueryClientProvider client={client}>
        <Queries />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(client.getQueryState(['quiet'])?.status).toBe('error'));
    await waitFor(() => expect(client.getQueryState(['loud'])?.status).toBe('error'));
    toasts.stop();
    expect(attempts).toEqual({ loud: 2, quiet: 2 });
    expect(toasts.messages).toEqual(['loud failure 2']);
    expect(client.getDefaultOptions().queries).toMatchObject({ retry: 1, refetchOnWindowFocus: false, staleTime: 30000 });
  });

  it('toasts a failing mutation unless it brings its own error handler', async () => {
    const toasts = collectToasts();
    const own = vi.fn();
    let runs: { plain: () => void; handled: () => void } | undefined;
    function Mutations() {
      const plain = useMutation({ mutationFn: () => Promise.reject(new Error('save failed')) });
      const handled = useMutation({ mutationFn: () => Promise.reject(new Error('handled')), onError: own });
      runs = { plain: () => plain.mutate(), handled: () => handled.mutate() };
      return null;
    }
    render(
      <QueryClientProvider client={createQueryClient()}>
        <Mutations />
      </QueryClientProvider>,
    );
    act(() => runs?.handled());
    await waitFor(() => expect(own).toHaveBeenCalledTimes(1));
    act(() => runs?.plain());
    await waitFor(() => expect(toasts.messages).toEqual(['save failed']));
    toasts.stop();
  });

  it('lets the handler given to one call replace the toast when the mutation says its callers handle failures', async () => {
    const toasts = collectToasts();
    const perCall = vi.fn();
    let runs: { perCall: () => void; caught: () => Promise<void> } | undefined;
    function Mutations() {
      const renamed = useMutation({ mutationFn: () => Promise.reject(new Error('Not Found')), meta: { ownErrorHandler: true } });
      const saved = useMutation({ mutationFn: () => Promise.reject(new Error('Not Found')), meta: { ownErrorHandler: true } });
      runs = {
        perCall: () => renamed.mutate(undefined, { onError: (error) => perCall(error.message) }),
        caught: () => saved.mutateAsync().catch(() => undefined),
      };
      return null;
    }
    render(
      <QueryClientProvider client={createQueryClient()}>
        <Mutations />
      </QueryClientProvider>,
    );
    act(() => runs?.perCall());
    await waitFor(() => expect(perCall).toHaveBeenCalledWith('Not Found'));
    await act(() => runs?.caught() ?? Promise.resolve());
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    toasts.stop();
    expect(toasts.messages).toEqual([]);
  });
});
