// The database scope of the sound library page: the chosen databases that exist and are not taken
// by an import, ascending (before the list has loaded, the chosen ids as they are).
import { useMemo } from 'react';
import { useSoundScope } from '../../design-shell/sound';
import { useSoundDatabases } from './soundLibraryQueries';

export function useScopedDatabases() {
  const { selectedDatabaseIds } = useSoundScope();
  const { databases: overlaidDatabases, databasesQuery } = useSoundDatabases();
  const databases = useMemo(() => overlaidDatabases ?? [], [overlaidDatabases]);
  const listLoaded = databasesQuery.data !== undefined;
  const scopedIds = useMemo(() => {
    if (!listLoaded) return selectedDatabaseIds;
    return databases
      .filter((database) => (selectedDatabaseIds === null || selectedDatabaseIds.includes(database.id)) && database.available_for_use !== false)
      .map((database) => database.id)
      .sort((a, b) => a - b);
  }, [databases, listLoaded, selectedDatabaseIds]);
  const scopeKey = scopedIds === null ? 'all' : scopedIds.join(',');
  const unusableDatabaseIds = useMemo(() => new Set(databases.filter((database) => database.available_for_use === false).map((database) => database.id)), [databases]);
  return { databases, listLoaded, scopedIds, scopeKey, unusableDatabaseIds };
}
