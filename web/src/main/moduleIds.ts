// The main window's five modules by id, in navigation order, and which one is shown first. The
// module list itself (`workbenchModules`) imports the modules; the modules import only this.
import { readLocalStorage } from '../desktopShell';

export const moduleIds = ['chat', 'sound_library', 'project_library', 'plugins', 'tools'] as const;
export type ModuleId = (typeof moduleIds)[number];

export const activeModuleStorageKey = 'quillarby.designShell.activeModule';

export function isModuleId(value: unknown): value is ModuleId {
  return typeof value === 'string' && (moduleIds as readonly string[]).includes(value);
}

/** The `module` query parameter, else the last shown module, else chat. */
export function chooseFirstModule(search: string, stored: string | null): ModuleId {
  const requested = new URLSearchParams(search).get('module');
  if (isModuleId(requested)) return requested;
  if (isModuleId(stored)) return stored;
  return 'chat';
}

export const readFirstModule = (): ModuleId => chooseFirstModule(window.location.search, readLocalStorage(activeModuleStorageKey));

export interface WorkbenchModuleProps {
  /** True only for the shown module; hidden modules pause their own work. */
  active: boolean;
}
