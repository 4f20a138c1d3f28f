// The workbench's share of imports: the new-database dialog and its creation, and the latest
// import views that the footer shows.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useSoundScope } from '../../../design-shell/sound';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import { createSoundDatabase } from '../soundLibraryApi';
import { soundLibraryKeys } from '../soundLibraryKeys';
import type { ImportJobView } from './importJobView';
import type { SoundDatabase } from '../soundLibraryTypes';

/** The scope with `id` added (a null scope becomes just that id); an id that is not a positive number leaves it alone. */
export function scopeWithDatabase(scope: number[] | null, id: unknown): number[] | null {
  if (typeof id !== 'number' || !Number.isSafeInteger(id) || id <= 0) return scope;
  if (scope === null) return [id];
  return scope.includes(id) ? scope : [...scope, id];
}

const detailOf = (event: Event): unknown => (event instanceof CustomEvent ? (event.detail as unknown) : null);
const isView = (value: unknown): value is ImportJobView => value !== null && typeof value === 'object' && typeof (value as { kind?: unknown }).kind === 'string';

export function useWorkbenchImportState(selectModule: (id: 'sound_library') => void) {
  const queryClient = useQueryClient();
  const scope = useSoundScope();
  const scopeRef = useRef(scope);
  scopeRef.current = scope;
  const [createDatabaseOpen, setCreateDatabaseOpen] = useState(false);
  const [soundImport, setSoundImport] = useState<ImportJobView | null>(null);
  const [soundImports, setSoundImports] = useState<ImportJobView[]>([]);
  const importsText = useRef('[]');
  const [ucsDatabase, setUcsDatabase] = useState<SoundDatabase | null>(null);

  useEffect(() => {
    const onState = (event: Event) => {
      const detail = detailOf(event);
      setSoundImport(isView(detail) ? detail : null);
    };
    const onTasks = (event: Event) => {
      const detail = detailOf(event);
      const list = Array.isArray(detail) ? detail.filter(isView) : [];
      const text = JSON.stringify(list);
      if (text === importsText.current) return;
      importsText.current = text;
      setSoundImports(list);
    };
    window.addEventListener(pageEvents.soundImportState, onState);
    window.addEventListener(pageEvents.soundImportTasks, onTasks);
    return () => {
      window.removeEventListener(pageEvents.soundImportState, onState);
      window.removeEventListener(pageEvents.soundImportTasks, onTasks);
    };
  }, []);

  const createDatabase = useMutation({
    mutationFn: (name: string) => createSoundDatabase(name),
    onSuccess: async (answer) => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: soundLibraryKeys.databases }),
        queryClient.invalidateQueries({ queryKey: ['assets'] }),
        queryClient.invalidateQueries({ queryKey: ['sound-library', 'sources'] }),
      ]);
      setCreateDatabaseOpen(false);
      const { selectedDatabaseIds, setSelectedDatabaseIds } = scopeRef.current;
      const next = scopeWithDatabase(selectedDatabaseIds, answer.database?.id);
      if (next !== selectedDatabaseIds) setSelectedDatabaseIds(next);
      selectModule('sound_library');
      emitPageEvent(pageEvents.toast, { message: `Database created: ${answer.database?.name ?? ''}` });
    },
  });
  const confirmCreateDatabase = useCallback((name: string) => createDatabase.mutate(name), [createDatabase]);

  return {
    createDatabaseOpen,
    setCreateDatabaseOpen,
    createDatabase,
    confirmCreateDatabase,
    soundDatabaseScope: scope,
    soundImport,
    soundImports,
    ucsDatabase,
    setUcsDatabase,
  };
}

export type WorkbenchImportState = ReturnType<typeof useWorkbenchImportState>;
