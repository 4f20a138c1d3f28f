import { QueryCache, QueryClient } from '@tanstack/react-query';
import { showErrorToast } from './showErrorToast';

declare module '@tanstack/react-query' {
  interface Register {
    queryMeta: { suppressGlobalError?: boolean };
  }
}

/** The one query cache of a page: one retry, no refetch on focus, 30 s fresh, failures as toasts. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({
      onError: (error, query) => {
        if (query.meta?.suppressGlobalError !== true) showErrorToast(error);
      },
    }),
    defaultOptions: {
      queries: { retry: 1, refetchOnWindowFocus: false, staleTime: 30000 },
      // A mutation that brings its own error handler replaces this one.
      mutations: { onError: (error) => showErrorToast(error) },
    },
  });
}
