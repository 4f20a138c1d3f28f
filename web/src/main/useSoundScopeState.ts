// The main window's sound-database scope: starts from the stored value and stores every change.
import { useCallback, useMemo, useState } from 'react';
import { normalizeDatabaseIds, readSoundDatabaseScope, writeSoundDatabaseScope, type SoundScope } from '../design-shell/sound';

export function useSoundScopeState(): SoundScope {
  const [selectedDatabaseIds, setIds] = useState<number[] | null>(readSoundDatabaseScope);
  const setSelectedDatabaseIds = useCallback((ids: number[] | null) => {
    const next = normalizeDatabaseIds(ids);
    writeSoundDatabaseScope(next);
    setIds(next);
  }, []);
  return useMemo(() => ({ selectedDatabaseIds, setSelectedDatabaseIds }), [selectedDatabaseIds, setSelectedDatabaseIds]);
}
