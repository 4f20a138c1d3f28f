// The built-in UCS table for a view: loaded once on mount, again after a failure when asked.
import { useCallback, useEffect, useState } from 'react';
import { loadUcsTable, type UcsCatalog } from '../loadUcsTable';

export type UcsTableState = { status: 'loading' } | { status: 'ready'; catalog: UcsCatalog } | { status: 'failed' };

export function useUcsTable(load: () => Promise<UcsCatalog> = loadUcsTable): { table: UcsTableState; retry: () => void } {
  const [table, setTable] = useState<UcsTableState>({ status: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let current = true;
    setTable({ status: 'loading' });
    load().then(
      (catalog) => current && setTable({ status: 'ready', catalog }),
      () => current && setTable({ status: 'failed' }),
    );
    return () => {
      current = false;
    };
  }, [attempt, load]);
  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { table, retry };
}
