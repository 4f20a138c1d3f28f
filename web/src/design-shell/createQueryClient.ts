import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { showErrorToast } from './showErrorToast';

declare module '@tanstack/react-query' {
  interface Register {
    queryMeta: { suppressGlobalError?: boolean };
    /**
     * `ownErrorHandler`: the callers handle every failure themselves (a handler given to
     * `mutate`, a caught `mutateAsync`, an error shown in place), so no toast is added.
     */
    mutationMeta: { ownErrorHandler?: boolean };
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
    // A mutation that brings its own error handler replaces this one: in its options, or, since
    // handlers given to one call cannot be seen from here, by saying so in its meta data.
    mutationCache: new MutationCache({
      onError: (error, _variables, _onMutateResult, mutation) => {
        if (mutation.options.onError !== undefined || mutation.meta?.ownErrorHandler === true) return;
        showErrorToast(error);
      },
    }),
    defaultOptions: {
      queries: { retry: 1, refetchOnWindowFocus: false, staleTime: 30000 },
    },
  });
}
