// What the database rows do to the sound-database scope: toggle, only this one, include and
// search, all; each change a navigation entry of "sounds.databases". The scope is reconciled
// with the database list whenever the list (re)loads.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { batchNavigation, recordNavigation, useNavigationScope, useSoundScope } from '../../design-shell';
import { normalizeDatabaseIds } from '../../design-shell/sound';
import { receivedFields } from '../../desktopShell';
import type { ModuleId } from '../workbenchModules';
import { currentScopeIds, includeScopeId, reconcileScope, toggleScopeId } from './databaseScope';

export interface DatabaseClickModifiers {
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

/** Focuses and selects the search field of the module on show, on the next turn of the event loop. */
function focusModuleSearch(): void {
  window.setTimeout(() => {
    const field = document.querySelector<HTMLInputElement>('.ds-module-frame.active [data-workbench-search="true"]');
    field?.focus();
    field?.select?.();
  }, 0);
}

export function useDatabaseScopeActions(databaseIds: readonly number[] | null, onSelectModule: (id: ModuleId) => void) {
  const { selectedDatabaseIds, setSelectedDatabaseIds } = useSoundScope();
  const latest = useRef({ selectedDatabaseIds, setSelectedDatabaseIds });
  latest.current = { selectedDatabaseIds, setSelectedDatabaseIds };

  useNavigationScope('sounds.databases', undefined, (value) => {
    const { ids } = receivedFields<{ ids: number[] | null }>(value);
    latest.current.setSelectedDatabaseIds(Array.isArray(ids) ? normalizeDatabaseIds(ids) : null);
  });

  // The list as ids, stable while the same ids come back.
  const idsKey = databaseIds === null ? null : databaseIds.join(',');
  const allIds = useMemo(() => (idsKey === null || idsKey === '' ? [] : idsKey.split(',').map(Number)), [idsKey]);
  useEffect(() => {
    if (idsKey === null) return;
    const { selectedDatabaseIds: selected, setSelectedDatabaseIds: set } = latest.current;
    const next = reconcileScope(selected, allIds);
    if (next !== selected) set(next);
  }, [idsKey, allIds]);

  const change = useCallback((label: string, next: number[] | null) => {
    const { selectedDatabaseIds: from, setSelectedDatabaseIds: set } = latest.current;
    recordNavigation({ label, changes: [{ scope: 'sounds.databases', from: { ids: from }, to: { ids: next } }] });
    set(next);
  }, []);

  const clickDatabase = useCallback(
    (id: number, modifiers: DatabaseClickModifiers) => {
      const current = currentScopeIds(latest.current.selectedDatabaseIds, allIds);
      if (modifiers.altKey) {
        change('Use sound database', [id]);
        onSelectModule('sound_library');
      } else if (modifiers.ctrlKey || modifiers.metaKey) {
        batchNavigation('Search sound database', () => {
          change('Include sound database', includeScopeId(current, id));
          onSelectModule('sound_library');
        });
        focusModuleSearch();
      } else {
        change('Change sound databases', toggleScopeId(current, id));
        onSelectModule('sound_library');
      }
    },
    [allIds, change, onSelectModule],
  );

  const checkAll = useCallback(() => {
    change('Use all sound databases', [...allIds]);
    onSelectModule('sound_library');
  }, [allIds, change, onSelectModule]);

  const dropFromScope = useCallback((id: number) => {
    const { selectedDatabaseIds: selected, setSelectedDatabaseIds: set } = latest.current;
    if (selected !== null && selected.includes(id)) set(selected.filter((held) => held !== id));
  }, []);

  const checked = useMemo(() => new Set(currentScopeIds(selectedDatabaseIds, allIds)), [selectedDatabaseIds, allIds]);
  return { checked, clickDatabase, checkAll, dropFromScope };
}
