// Which module the workbench shows: chosen at start from the address or the last session, stored
// on every change, and a navigation scope so that Back and Forward return to earlier choices.
import { useCallback, useEffect, useState } from 'react';
import { recordNavigation, useNavigationScope } from '../design-shell';
import { receivedFields, writeLocalStorage } from '../desktopShell';
import { activeModuleStorageKey, isModuleId, readFirstModule, type ModuleId } from './moduleIds';

const moduleOf = (value: unknown): ModuleId | null => {
  const { module } = receivedFields<{ module: ModuleId }>(value);
  return isModuleId(module) ? module : null;
};

export function useModuleChoice(): { activeModule: ModuleId; selectModule: (id: ModuleId) => void } {
  const [activeModule, setActiveModule] = useState<ModuleId>(readFirstModule);

  const current = useNavigationScope(
    'app.module',
    { module: activeModule },
    (value) => {
      const id = moduleOf(value);
      if (id) setActiveModule(id);
    },
    (value) => moduleOf(value) !== null,
  );

  useEffect(() => writeLocalStorage(activeModuleStorageKey, activeModule), [activeModule]);

  const selectModule = useCallback(
    (id: ModuleId) => {
      const from = current().module;
      if (id === from) return;
      recordNavigation({ label: `Open ${id}`, changes: [{ scope: 'app.module', from: { module: from }, to: { module: id } }] });
      setActiveModule(id);
    },
    [current],
  );

  return { activeModule, selectModule };
}
